#pragma once
// Takes the place of the application's exception event while it lives and records what reaches it:
// the sender and the message of each error that a handler let escape.
#include "platform/qt/OrvikApplication.h"

#include <string>
#include <utility>
#include <vector>

namespace orvik::test {

using TReports = std::vector<std::pair<QObject*, std::string>>;

class TReportedErrors {
public:
    TReportedErrors()
    {
        TOrvikApplication::SetExceptionEvent([this](QObject* s, const std::exception& e) { Reports.emplace_back(s, e.what()); });
    }
    ~TReportedErrors() { TOrvikApplication::SetExceptionEvent(FSaved); }
    TReportedErrors(const TReportedErrors&) = delete;
    TReportedErrors& operator=(const TReportedErrors&) = delete;

    TReports Reports;

private:
    TAppExceptionEvent FSaved = TOrvikApplication::ExceptionEvent();
};

} // namespace orvik::test
