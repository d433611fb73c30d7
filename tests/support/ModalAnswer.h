#pragma once
// Answers modal windows in Qt tests: the function is called with every window that the modal
// runner shows, for as long as the object lives.
#include "platform/qt/AppEvents.h"

#include <functional>
#include <utility>

namespace orvik {

class TModalAnswer {
public:
    explicit TModalAnswer(std::function<void(QWidget&)> AAnswer)
    {
        TAppEvents::Instance().SetModalShownHook(std::move(AAnswer));
    }
    ~TModalAnswer() { TAppEvents::Instance().SetModalShownHook({}); }
    TModalAnswer(const TModalAnswer&) = delete;
    TModalAnswer& operator=(const TModalAnswer&) = delete;
};

} // namespace orvik
