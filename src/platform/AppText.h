#pragma once
// The one way every part of the program fetches its interface texts and shows message boxes.
// A text is asked for by a dotted key with the Polish default given at the call site; the text
// catalogue (registered by the shell) decides what is shown. Before a catalogue is registered,
// and in code that runs without one, the defaults are shown. Safe to call from any thread;
// message boxes themselves are shown on the user-interface thread only.
#include "platform/Format.h"
#include "platform/ModalResult.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// The key as stored: surrounding blanks and control characters removed, ASCII letters lower-cased.
std::string NormalizeAppTextKey(std::string_view key);

// prefix (normalised) + "." + the FNV-1a hash of the text over its 16-bit units, eight lower-case
// hexadecimal digits: HashedTextKey("message", "abc") == "message.1a47e90b".
std::string HashedTextKey(std::string_view prefix, std::string_view text);

std::string AppText(std::string_view key, std::string_view defaultText);

// Format(AppText(key, defaultFormat), args). Raises EConvertError only when the default itself
// does not fit the arguments: a replacement that would not fit is never chosen.
std::string AppTextFmt(std::string_view key, std::string_view defaultFormat, std::span<const FormatArg> args);
inline std::string AppTextFmt(std::string_view key, std::string_view defaultFormat, std::initializer_list<FormatArg> args)
{
    return AppTextFmt(key, defaultFormat, std::span<const FormatArg>(args.begin(), args.size()));
}
inline std::string AppTextFmt(std::string_view key, std::string_view defaultFormat, const std::vector<FormatArg>& args)
{
    return AppTextFmt(key, defaultFormat, std::span<const FormatArg>(args.data(), args.size()));
}

// An integer for a person to read, written as the chosen language writes numbers: its digits in
// groups of three joined by the language's separator (the text format.number.group_separator; the
// Polish default is a non-breaking space, English has a comma).
std::string AppNumberText(std::int64_t AValue);

// The program's own messages (errors raised by models and files, status texts) keep their Polish
// default at the call site, under the key HashedTextKey("message", default) that a message box of
// the same default uses: AppMessageTextFmt hashes the format, not the formatted text. With no
// catalogue or no replacement they return the default (formatted) as it stands.
std::string AppMessageText(std::string_view defaultText);
std::string AppMessageTextFmt(std::string_view defaultFormat, std::span<const FormatArg> args);
inline std::string AppMessageTextFmt(std::string_view defaultFormat, std::initializer_list<FormatArg> args)
{
    return AppMessageTextFmt(defaultFormat, std::span<const FormatArg>(args.begin(), args.size()));
}
inline std::string AppMessageTextFmt(std::string_view defaultFormat, const std::vector<FormatArg>& args)
{
    return AppMessageTextFmt(defaultFormat, std::span<const FormatArg>(args.data(), args.size()));
}
// Names a message's default where it is written when it is looked up only on failure (the text a
// binary read reports when the data ends, a table of messages): whoever shows it passes it through
// AppMessageText then.
constexpr std::string_view AppMessageDefault(std::string_view defaultText) { return defaultText; }

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum class TMsgDlgBtn {
    mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose
};

class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons) FBits |= Bit(b);
    }
    constexpr bool Contains(TMsgDlgBtn button) const { return (FBits & Bit(button)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    friend constexpr bool operator==(TMsgDlgButtons, TMsgDlgButtons) = default;

private:
    static constexpr std::uint32_t Bit(TMsgDlgBtn b) { return std::uint32_t{1} << static_cast<unsigned>(b); }
    std::uint32_t FBits = 0;
};

inline constexpr TMsgDlgButtons mbYesNo{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};
inline constexpr TMsgDlgButtons mbYesNoCancel{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel};

// A message box ready to show: the text already looked up.
struct TAppMessageBox {
    std::string Text;
    TMsgDlgType DialogType = TMsgDlgType::mtInformation;
    TMsgDlgButtons Buttons;
    int HelpContext = 0;
    // The button Enter presses; none: OK, else Yes, else the first.
    std::optional<TMsgDlgBtn> DefaultButton = std::nullopt;
};

// Shows AppMessageText(text) and returns the modal result; mrNone when no message box can be shown
// (no adapter registered). A text already looked up (an exception's message) is under no key of
// its own and shows as it is.
TModalResult AppMessageDlg(std::string_view text, TMsgDlgType dialogType, TMsgDlgButtons buttons, int helpContext = 0);
// The same with the button that Enter presses, for a question where the careless answer must be
// the safe one.
TModalResult AppMessageDlg(std::string_view text, TMsgDlgType dialogType, TMsgDlgButtons buttons,
                           TMsgDlgBtn defaultButton);
// Shows AppTextFmt(key, defaultFormat, args).
TModalResult AppMessageDlgFmt(std::string_view key, std::string_view defaultFormat, std::span<const FormatArg> args,
                              TMsgDlgType dialogType, TMsgDlgButtons buttons, int helpContext = 0);
inline TModalResult AppMessageDlgFmt(std::string_view key, std::string_view defaultFormat,
                                     std::initializer_list<FormatArg> args, TMsgDlgType dialogType,
                                     TMsgDlgButtons buttons, int helpContext = 0)
{
    return AppMessageDlgFmt(key, defaultFormat, std::span<const FormatArg>(args.begin(), args.size()), dialogType,
                            buttons, helpContext);
}

// Registration hooks. The text catalogue registers its lookup, the Qt layer its message box; an
// empty function unregisters. A lookup in progress keeps what it started with.
using TAppTextLookup = std::function<std::string(std::string_view key, std::string_view defaultText)>;
void SetAppTextLookup(TAppTextLookup lookup);
using TAppMessageBoxHandler = std::function<TModalResult(const TAppMessageBox& box)>;
void SetAppMessageBoxHandler(TAppMessageBoxHandler handler);

} // namespace orvik
