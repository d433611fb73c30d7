#pragma once
// The update check: one GET to the home site carrying the program's version, a small JSON reply
// (or a plain version line), and the outcome told to the user. The request itself comes through a
// port, so everything here is plain and runs without a network.
#include <functional>
#include <string>
#include <string_view>

namespace orvik {

inline constexpr std::string_view AppVersionText = "0.51";
inline constexpr std::string_view AppUserAgent = "Orvik 0.51";
inline constexpr std::string_view HomePageAddress = "https://orvik.example.org";
inline constexpr int UpdateCheckTimeoutMs = 8000;

// The home page followed by "/update/?version=0.51".
std::string UpdateCheckAddress();

struct TUpdateInfo {
    bool Enabled = true;
    std::string LatestVersion;
    bool UpdateAvailable = false;
    bool Required = false;
    std::string DownloadUrl;
    std::string ReleaseNotesUrl;
    std::string MessageText;
    std::string PublishedAt;
};

// A JSON object's members (texts trimmed; flags "true"/"1"/"false"/"0", else the default); any
// other text gives its first line as the latest version.
TUpdateInfo ParseUpdateReply(std::string_view text);
// -1, 0 or 1 comparing the runs of digits in order; letters and dots only separate, a missing
// number counts 0 ("v0.51.0" equals "0.51").
int CompareVersionTexts(std::string_view a, std::string_view b);
// Whether an address may be handed to the browser: absolute https with a host, no blanks.
bool IsOpenableHttpsAddress(std::string_view address);

enum class TUpdateOutcomeKind { uokDisabled, uokUpToDate, uokOffer };

// What the user is told: an information, or the offer with the page that Yes opens.
struct TUpdateOutcome {
    TUpdateOutcomeKind Kind = TUpdateOutcomeKind::uokUpToDate;
    std::string Text;
    std::string PageAddress; // the offer's page; the home page when the reply gave no usable one
};

// Exception when the reply names no latest version.
TUpdateOutcome PlanUpdateOutcome(const TUpdateInfo& info);

// What the request gave: a status of 0 and the error text when no reply came.
struct THttpReply {
    int StatusCode = 0;
    std::string Body;
    std::string Error;
};

// The body of a good reply; Exception with the HTTP status (400 and above) or the error text.
std::string HttpReplyText(const THttpReply& reply);

// Every slot may be empty and is then skipped (no request gives no reply, which the check reports).
struct TUpdateCheckPort {
    std::function<THttpReply(const std::string& AAddress)> HttpGet;
    std::function<void(bool ABusy)> SetBusyCursor;
    // Opens an address in the browser; false when that failed.
    std::function<bool(const std::string& AAddress)> OpenAddress;
};

// The whole check with its message boxes; a failure is shown as a warning.
void CheckForUpdates(const TUpdateCheckPort& port);
// Opens the home page; an error box when it cannot.
void OpenHomePage(const TUpdateCheckPort& port);

} // namespace orvik
