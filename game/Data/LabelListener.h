#pragma once

namespace Tamarind::Data {

// Something on screen that shows a record's key and must redraw when that
// exact key is written (the view binding's labels).
class LabelListener {
public:
    virtual ~LabelListener() = default;
    virtual void Refresh() = 0;
};

}  // namespace Tamarind::Data
