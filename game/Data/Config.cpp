/*
 * Publishes the settings accessors under their dataset key names.
 */
#include "game/Data/Config.h"

namespace Tamarind::Data {

const PropertyTable* Config::Properties() const {
    // Built on the first call and shared by all records, since the entries name member functions
    // and not one object; static storage keeps the returned pointer valid.
    static const PropertyTable table{
        MakeProperty<&Config::host>("host"),
        MakeProperty<&Config::wsUrl>("wsUrl"),
        MakeProperty<&Config::connectionTimeout>("connectionTimeout"),
        MakeProperty<&Config::inactiveSocketTimeout>("inactiveSocketTimeout"),
        MakeProperty<&Config::disconnectedSocketTimeout>("disconnectedSocketTimeout"),
        MakeProperty<&Config::pvpPendingCountdown>("pvpPendingCountdown"),
        MakeProperty<&Config::pvpAutoCellDelay>("pvpAutoCellDelay"),
    };
    return &table;
}

}  // namespace Tamarind::Data
