#pragma once

#include <string>

#include "game/Helper/PopupChapterHelper.h"

namespace Tamarind::Helper {

// One district's episodes, with the share achieved.
class PopupEpisodeHelper : public PopupChapterHelper {
public:
    using PopupChapterHelper::PopupChapterHelper;
    void Init(const std::string& district, std::function<void()> callback);
    void Refresh();
    void RefreshMeta() override;
    void OnTableEntryInit(Data::Model& record, const Labels& labels, const Buttons& buttons,
                          const Objects& objects, engine::ui::Node& entry);
    // completed × 100 / total in single precision, truncated; 0 without episodes.
    static int Percentage(int completed, int total);

    std::string districtId;
};

}  // namespace Tamarind::Helper
