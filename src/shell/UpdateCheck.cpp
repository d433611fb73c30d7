/*
 * Asks the home site for the latest version and tells the user the result. CheckForUpdates drives
 * the chain: the port fetches a reply, HttpReplyText turns it into text or throws,
 * ParseUpdateReply fills a TUpdateInfo, and PlanUpdateOutcome chooses the message and the page to
 * open. The steps report failure by throwing Exception, which CheckForUpdates turns into a single
 * warning box. Apart from the message boxes, contact with the outside goes through the port's
 * slots, so the parsing and planning functions can be called on their own.
 */
#include "shell/UpdateCheck.h"

#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Json.h"
#include "platform/TextFiles.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace orvik {

namespace update_check_cpp {
namespace {

constexpr std::string_view LineBreak = "\r\n";

// A member as text: strings as they are, numbers and flags as written, anything else empty.
std::string MemberText(const TJson& object, const char* name)
{
    auto it = object.find(name);
    if (it == object.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number() || it->is_boolean()) return it->dump();
    return {};
}

std::string JsonTrimmedMember(const TJson& object, const char* name)
{
    return std::string(TrimBlanks(MemberText(object, name)));
}

// Works on the text form, so true, 1, "1" and " TRUE " all count as set. Anything unrecognised,
// such as "yes", gives the default instead of an error.
bool JsonFlagMember(const TJson& object, const char* name, bool defaultValue)
{
    const std::string text = LowerAsciiText(JsonTrimmedMember(object, name));
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return defaultValue;
}

std::string FirstLineOf(std::string_view text)
{
    // Without a line break end is npos and substr takes the whole text. A text that starts with a
    // line break gives an empty line.
    const std::size_t end = text.find_first_of("\r\n");
    return std::string(TrimBlanks(text.substr(0, end)));
}

// The next run of digits from position on, or none when only other characters are left.
std::optional<std::int64_t> NextVersionNumber(std::string_view text, std::size_t& position)
{
    while (position < text.size() && (text[position] < '0' || text[position] > '9')) ++position;
    if (position >= text.size()) return std::nullopt;
    std::int64_t value = 0;
    bool fits = true;
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position) {
        value = value * 10 + (text[position] - '0');
        // Checked after each digit, so value never exceeds ten times the 32-bit maximum plus 9 and
        // the 64-bit arithmetic cannot overflow. Resetting it keeps that true for the digits still
        // to come, which are read on so that position ends up behind the whole run. 2147483647 is
        // kept, while 2147483648 counts as 0.
        if (value > std::numeric_limits<std::int32_t>::max()) {
            fits = false;
            value = 0;
        }
    }
    return fits ? value : 0;
}

} // namespace
} // namespace update_check_cpp

using namespace update_check_cpp;

// The version goes into the query without escaping, so AppVersionText must keep to characters that
// are valid there.
std::string UpdateCheckAddress() { return std::string(HomePageAddress) + "/update/?version=" + std::string(AppVersionText); }

TUpdateInfo ParseUpdateReply(std::string_view text)
{
    TUpdateInfo info;
    TJson reply;
    try {
        reply = ParseJson(text);
    } catch (const EConvertError&) {
        // Null is not an object, so text that fails to parse takes the plain line path below.
        reply = nullptr;
    }
    // A bare 0.52 is valid JSON, a number, and also lands here; its version is taken from the
    // original text. The other members keep their defaults: enabled, not flagged as available, so
    // the version comparison alone decides.
    if (!reply.is_object()) {
        info.LatestVersion = FirstLineOf(text);
        return info;
    }
    info.Enabled = JsonFlagMember(reply, "enabled", true);
    info.LatestVersion = JsonTrimmedMember(reply, "latest_version");
    // The member "version" is only a fallback for an absent or blank "latest_version".
    if (info.LatestVersion.empty()) info.LatestVersion = JsonTrimmedMember(reply, "version");
    info.UpdateAvailable = JsonFlagMember(reply, "update_available", false);
    info.Required = JsonFlagMember(reply, "required", false);
    info.DownloadUrl = JsonTrimmedMember(reply, "download_url");
    info.ReleaseNotesUrl = JsonTrimmedMember(reply, "release_notes_url");
    info.MessageText = JsonTrimmedMember(reply, "message");
    info.PublishedAt = JsonTrimmedMember(reply, "published_at");
    return info;
}

// Numbers are compared by value, not as text: "0.9" against "0.51" compares 9 with 51 and gives
// -1.
int CompareVersionTexts(std::string_view a, std::string_view b)
{
    std::size_t atA = 0;
    std::size_t atB = 0;
    for (;;) {
        const std::optional<std::int64_t> numberA = NextVersionNumber(a, atA);
        const std::optional<std::int64_t> numberB = NextVersionNumber(b, atB);
        // Ends only when both texts have run out. The shorter one keeps yielding no number and
        // counts as 0, so "0.51" against "0.51.1" still reaches 0 against 1.
        if (!numberA && !numberB) return 0;
        const std::int64_t valueA = numberA.value_or(0);
        const std::int64_t valueB = numberB.value_or(0);
        if (valueA < valueB) return -1;
        if (valueA > valueB) return 1;
    }
}

bool IsOpenableHttpsAddress(std::string_view address)
{
    constexpr std::string_view scheme = "https://";
    // The scheme may be in any letter case, but something must follow it.
    if (address.size() <= scheme.size() || !SameAsciiText(address.substr(0, scheme.size()), scheme)) return false;
    for (char c : address)
        if (static_cast<unsigned char>(c) <= ' ' || c == '\x7F') return false;
    const std::string_view rest = address.substr(scheme.size());
    const std::size_t hostEnd = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, hostEnd);
    // A host is needed; user names before "@" could make the address look like another site's.
    return !authority.empty() && authority.find('@') == std::string_view::npos && authority.front() != ':';
}

TUpdateOutcome PlanUpdateOutcome(const TUpdateInfo& info)
{
    TUpdateOutcome outcome;
    // Comes before the version test, so a server that switches the check off need not name a
    // version.
    if (!info.Enabled) {
        outcome.Kind = TUpdateOutcomeKind::uokDisabled;
        outcome.Text = AppText("update.disabled", "Sprawdzanie aktualizacji jest chwilowo wylaczone na serwerze.");
        return outcome;
    }
    if (info.LatestVersion.empty())
        throw Exception(AppText("update.missing_latest_version", "Serwer nie zwrocil numeru najnowszej wersji."));
    // Either sign is enough for an offer: the reply's flag, or a latest version above this
    // program's. With 0.51 running, 0.52 is offered even when the flag is false, and a set flag
    // leads to an offer whatever the comparison says.
    if (!info.UpdateAvailable && CompareVersionTexts(AppVersionText, info.LatestVersion) >= 0) {
        outcome.Kind = TUpdateOutcomeKind::uokUpToDate;
        outcome.Text = AppTextFmt("update.up_to_date", "Masz aktualna wersje ORV (%s).", {AppVersionText});
        return outcome;
    }

    outcome.Kind = TUpdateOutcomeKind::uokOffer;
    std::string text = !info.MessageText.empty() ? info.MessageText
                                                 : AppText("update.available", "Dostepna jest nowa wersja Orvik.");
    text += std::string(LineBreak) + std::string(LineBreak);
    text += AppTextFmt("update.current_version", "Twoja wersja: %s", {AppVersionText});
    text += LineBreak;
    text += AppTextFmt("update.latest_version", "Najnowsza wersja: %s", {info.LatestVersion});
    if (!info.PublishedAt.empty()) {
        text += LineBreak;
        text += AppTextFmt("update.published_at", "Data publikacji: %s", {info.PublishedAt});
    }
    if (info.Required) {
        text += std::string(LineBreak) + std::string(LineBreak);
        text += AppText("update.required", "Ta aktualizacja jest wymagana.");
    }
    // The reply decides what the browser opens: only a plain https page, else our own.
    const std::string& page = !info.DownloadUrl.empty() ? info.DownloadUrl : info.ReleaseNotesUrl;
    // Only the chosen address is tested. The release notes address is used when no download
    // address was given, not when the download address is refused.
    outcome.PageAddress = IsOpenableHttpsAddress(page) ? page : std::string(HomePageAddress);
    text += std::string(LineBreak) + std::string(LineBreak);
    text += AppText("update.open_download_page", "Otworzyc strone pobierania?");
    // The question names the page, so the user sees where Yes leads.
    text += std::string(LineBreak) + outcome.PageAddress;
    outcome.Text = std::move(text);
    return outcome;
}

std::string HttpReplyText(const THttpReply& reply)
{
    // The status goes first, so an HTTP error is reported by its number even if an error text came
    // along.
    if (reply.StatusCode >= 400)
        throw Exception(AppTextFmt("update.http_error", "Serwer zwrocil blad HTTP %d.", {reply.StatusCode}));
    if (!reply.Error.empty()) throw Exception(reply.Error);
    return DecodeText(reply.Body).Text;
}

void CheckForUpdates(const TUpdateCheckPort& port)
{
    // The hourglass stays up while the outcome is shown and goes on every way out.
    struct TBusy {
        const TUpdateCheckPort& Port;
        explicit TBusy(const TUpdateCheckPort& APort) : Port(APort) { if (Port.SetBusyCursor) Port.SetBusyCursor(true); }
        ~TBusy() { if (Port.SetBusyCursor) Port.SetBusyCursor(false); }
    } busy(port);
    try {
        // Without an HttpGet slot the reply is empty, so no version is found and planning throws,
        // which ends in the warning below.
        const THttpReply reply = port.HttpGet ? port.HttpGet(UpdateCheckAddress()) : THttpReply{};
        const TUpdateOutcome outcome = PlanUpdateOutcome(ParseUpdateReply(HttpReplyText(reply)));
        if (outcome.Kind != TUpdateOutcomeKind::uokOffer) {
            AppMessageDlg(outcome.Text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        } else if (AppMessageDlg(outcome.Text, TMsgDlgType::mtConfirmation, mbYesNo) == mrYes && port.OpenAddress) {
            // A browser that does not start is not reported here.
            port.OpenAddress(outcome.PageAddress);
        }
    } catch (const Exception& e) {
        AppMessageDlg(AppText("update.check_failed", "Nie udalo sie sprawdzic aktualizacji online.") +
                          std::string(LineBreak) + e.Message(),
                      TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
    }
}

void OpenHomePage(const TUpdateCheckPort& port)
{
    // An empty slot ends quietly; the error box appears only when the slot was called and returned
    // false.
    if (!port.OpenAddress || port.OpenAddress(std::string(HomePageAddress))) return;
    AppMessageDlg(AppText("update.website_open_failed", "Nie mozna otworzyc strony ORV w przegladarce."),
                  TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

} // namespace orvik
