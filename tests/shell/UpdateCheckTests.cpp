/*
 * Checks how version texts compare and what the update check shows and opens for a given server
 * reply. The fixture stands in for the outside world: its port returns a prepared reply and
 * records addresses and busy changes, while a message box handler records each box and answers it.
 * A check therefore runs from request to reply to box to opened page without a network or a
 * browser. The handler is shared by the whole process, so it lives exactly as long as the fixture.
 */
#include "shell/UpdateCheck.h"

#include "platform/AppText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik {
namespace {

TEST(UpdateCheck, VersionTextsCompareByTheirNumbers)
{
    struct Case { const char* A; const char* B; int Order; };
    // Parts are compared as whole numbers, not as decimals: 0.51 is above 0.5 because 51 > 5, and
    // 1.10 is above 1.9. A leading v is skipped, a missing part counts as 0, and so does text
    // without digits.
    const Case cases[] = {
        {"0.51", "v0.51.0", 0}, {"0.51", "0.52", -1}, {"0.51", "1.0", -1}, {"0.51", "0.50", 1},
        {"0.51", "0.5", 1},     {"1.10", "1.9", 1},   {"", "", 0},         {"abc", "0", 0},
        // A number too long for 32 bits counts 0.
        {"0.99999999999", "0.0", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVersionTexts(c.A, c.B), c.Order) << c.A << " ? " << c.B;
        // Swapping the sides must flip the sign, so each pair also covers the opposite order.
        EXPECT_EQ(CompareVersionTexts(c.B, c.A), -c.Order) << c.B << " ? " << c.A;
    }
}

struct TShownBox {
    std::string Text;
    TMsgDlgType Type;
    bool operator==(const TShownBox&) const = default;
};

// GoogleTest finds this through the type's namespace and uses it in failure messages; otherwise it
// would print the raw bytes of the struct.
void PrintTo(const TShownBox& box, std::ostream* out) { *out << static_cast<int>(box.Type) << ": " << box.Text; }

// The request's answer is given; boxes are recorded and answered (Yes for the offer).
class UpdateCheckTest : public ::testing::Test {
protected:
    UpdateCheckTest()
    {
        // The handler captures this, so it must not outlive the fixture; the destructor removes
        // it.
        SetAppMessageBoxHandler([this](const TAppMessageBox& box) {
            Boxes.push_back({box.Text, box.DialogType});
            // Only a box that offers Yes gets the test's answer. Plain notices are closed with OK,
            // whatever Answer holds.
            return box.Buttons.Contains(TMsgDlgBtn::mbYes) ? Answer : mrOk;
        });
    }
    ~UpdateCheckTest() override { SetAppMessageBoxHandler({}); }

    TUpdateCheckPort Port(const THttpReply& reply)
    {
        TUpdateCheckPort port;
        // The reply is copied into the lambda because callers pass a temporary that is gone by the
        // time the request is made.
        port.HttpGet = [this, reply](const std::string& AAddress) {
            Requested.push_back(AAddress);
            return reply;
        };
        port.SetBusyCursor = [this](bool ABusy) { Busy.push_back(ABusy); };
        port.OpenAddress = [this](const std::string& AAddress) {
            Opened.push_back(AAddress);
            // True reports that the browser opened; the home page test swaps in a function that
            // returns false.
            return true;
        };
        return port;
    }

    // Read when a box appears, so a test may change it at any time before the check runs.
    TModalResult Answer = mrYes;
    std::vector<TShownBox> Boxes;
    std::vector<std::string> Requested;
    std::vector<bool> Busy;
    std::vector<std::string> Opened;
};

constexpr TMsgDlgType Info = TMsgDlgType::mtInformation;
constexpr TMsgDlgType Question = TMsgDlgType::mtConfirmation;
constexpr TMsgDlgType Warning = TMsgDlgType::mtWarning;

// Builds the whole text of the offer. The middle part follows the latest version directly and the
// last part comes just before the question, so both bring their own line breaks.
std::string Offer(const std::string& first, const std::string& latest, const std::string& page,
                  const std::string& middle = "", const std::string& last = "")
{
    // 0.51 is the running program's version; it also appears in the requested address and in the
    // up-to-date message, so all of them change together.
    return first + "\r\n\r\nTwoja wersja: 0.51\r\nNajnowsza wersja: " + latest + middle + last +
           "\r\n\r\nOtworzyc strone pobierania?\r\n" + page;
}

TEST_F(UpdateCheckTest, RepliesBecomeTheirMessagesAndYesOpensOnlyAnHttpsPage)
{
    const std::string home = "https://orvik.example.org";
    const std::string standard = "Dostepna jest nowa wersja Orvik.";
    const std::string failed = "Nie udalo sie sprawdzic aktualizacji online.\r\n";
    struct Case {
        const char* Name;
        // Status, body and error text. Status 200 makes the body count; with 404 the body is
        // ignored even though it names a version, and with 0 the error text is shown instead.
        THttpReply Reply;
        // A body that is no object gives its trimmed first line as the version, after any byte
        // order mark. If that line is empty the check fails, even with 0.52 on the second line.
        TShownBox Box;
        // The download address is preferred to the release notes. If it is given but not
        // acceptable, the home page is opened and the notes are not tried, as the script case
        // shows with its valid notes address.
        std::vector<std::string> Opened;
    };
    // A server that switches checking off wins over any version it names. An equal version is
    // offered only when update_available is true, and the text "TRUE" counts as true while "yes"
    // does not. An empty latest_version gives way to version.
    const Case cases[] = {
        {"switched off, whatever else",
         {200, "{\"enabled\": \"0\", \"latest_version\": \"9.9\", \"update_available\": true}", ""},
         {"Sprawdzanie aktualizacji jest chwilowo wylaczone na serwerze.", Info},
         {}},
        {"a plain version line", {200, "\xEF\xBB\xBF 0.52 \r\nnotes", ""}, {Offer(standard, "0.52", home), Question}, {home}},
        {"the same version", {200, "{\"version\": \"0.51\"}", ""}, {"Masz aktualna wersje ORV (0.51).", Info}, {}},
        {"the same version offered anyway",
         {200, "{\"version\": \"0.51\", \"update_available\": \"TRUE\", \"release_notes_url\": \"https://x.org/n\"}", ""},
         {Offer(standard, "0.51", "https://x.org/n"), Question},
         {"https://x.org/n"}},
        {"yes is no flag", {200, "{\"version\": \"0.51\", \"update_available\": \"yes\", \"enabled\": \"yes\"}", ""},
         {"Masz aktualna wersje ORV (0.51).", Info}, {}},
        {"message, date, required and a padded download address",
         {200,
          "{\"latest_version\": \"\", \"version\": \"0.60\", \"message\": \" Nowa wersja! \", \"required\": 1,"
          " \"published_at\": \"2024-05-01\", \"download_url\": \"  https://orvik.example.org/get  \"}",
          ""},
         {Offer("Nowa wersja!", "0.60", "https://orvik.example.org/get", "\r\nData publikacji: 2024-05-01",
                "\r\n\r\nTa aktualizacja jest wymagana."),
          Question},
         {"https://orvik.example.org/get"}},
        {"a plain http page falls back to the home page",
         {200, "{\"version\": \"1.0\", \"download_url\": \"http://orvik.example.org/get\"}", ""},
         {Offer(standard, "1.0", home), Question},
         {home}},
        {"a script address falls back to the home page",
         {200, "{\"version\": \"1.0\", \"download_url\": \"javascript:alert(1)\", \"release_notes_url\": \"https://x.org\"}", ""},
         {Offer(standard, "1.0", home), Question},
         {home}},
        {"an address hiding its host falls back to the home page",
         {200, "{\"version\": \"1.0\", \"download_url\": \"https://orvik.example.org@evil.example/\"}", ""},
         {Offer(standard, "1.0", home), Question},
         {home}},
        {"an HTTP error, even with a body", {404, "{\"version\": \"1.0\"}", "Not Found"},
         {failed + "Serwer zwrocil blad HTTP 404.", Warning}, {}},
        {"no connection", {0, "", "Host orvik.example.org not found"},
         {failed + "Host orvik.example.org not found", Warning}, {}},
        {"no version", {200, "\r\n0.52", ""}, {failed + "Serwer nie zwrocil numeru najnowszej wersji.", Warning}, {}},
        {"an object without a version", {200, "{\"message\": \"x\"}", ""},
         {failed + "Serwer nie zwrocil numeru najnowszej wersji.", Warning}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // One fixture serves all the cases, so the records are emptied before each check.
        Boxes.clear();
        Requested.clear();
        Busy.clear();
        Opened.clear();
        CheckForUpdates(Port(c.Reply));
        EXPECT_EQ(Requested, std::vector<std::string>{"https://orvik.example.org/update/?version=0.51"});
        // Exactly one box per check, whether the outcome is an offer, a notice or a failure.
        EXPECT_EQ(Boxes, std::vector<TShownBox>{c.Box});
        EXPECT_EQ(Opened, c.Opened);
        // The busy cursor has to be switched off again on failures too, or it would stay after the
        // warning.
        EXPECT_EQ(Busy, (std::vector<bool>{true, false}));
    }
}

TEST_F(UpdateCheckTest, NoOpensNothingAndTheHomePageReportsABrowserThatDidNotOpen)
{
    Answer = mrNo;
    CheckForUpdates(Port({200, "0.99", ""}));
    EXPECT_TRUE(Opened.empty());
    // The offer was still shown, so the empty list above comes from the answer and not from a
    // check that stopped early.
    ASSERT_EQ(Boxes.size(), 1u);

    Boxes.clear();
    // The reply stays empty because opening the home page makes no request.
    TUpdateCheckPort port = Port({});
    OpenHomePage(port);
    EXPECT_EQ(Opened, std::vector<std::string>{"https://orvik.example.org"});
    // Success is silent; only a browser that fails to open produces a box.
    EXPECT_TRUE(Boxes.empty());
    port.OpenAddress = [](const std::string&) { return false; };
    OpenHomePage(port);
    EXPECT_EQ(Boxes, (std::vector<TShownBox>{{"Nie mozna otworzyc strony ORV w przegladarce.", TMsgDlgType::mtError}}));
}

} // namespace
} // namespace orvik
