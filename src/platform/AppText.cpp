/*
 * Looks up interface texts and shows message boxes through two replaceable hooks, one for each.
 * Text calls end in AppText, which asks the registered lookup or falls back to the default;
 * message box calls resolve their text first and then pass a finished box to the handler. The
 * hooks are the only shared state, each guarded by its own mutex.
 */
#include "platform/AppText.h"

#include "platform/AsciiCase.h"
#include "platform/Hash.h"
#include "platform/TextFiles.h"

#include <memory>
#include <mutex>

namespace orvik {

namespace {

// The hooks are swapped rarely and read by every lookup, possibly from worker threads: readers
// take a counted copy, so a lookup in progress survives an unregistration.
template <class F>
class THook {
public:
    void Set(F function)
    {
        // An empty function becomes a null pointer, which is how callers of Get see that nothing
        // is registered. Allocating before the lock keeps the locked part short.
        auto next = function ? std::make_shared<const F>(std::move(function)) : nullptr;
        std::lock_guard lock(FMutex);
        FFunction = std::move(next);
    }
    std::shared_ptr<const F> Get() const
    {
        // Guards only the copying of the pointer. The function itself runs unlocked, so a slow
        // lookup does not block others and a hook may call back into this code.
        std::lock_guard lock(FMutex);
        return FFunction;
    }

private:
    mutable std::mutex FMutex;
    std::shared_ptr<const F> FFunction;
};

THook<TAppTextLookup>& LookupHook()
{
    // Created on first use, so registering during static initialisation of another source file
    // works.
    static THook<TAppTextLookup> hook;
    return hook;
}

THook<TAppMessageBoxHandler>& MessageBoxHook()
{
    static THook<TAppMessageBoxHandler> hook;
    return hook;
}

TModalResult ShowMessageBox(std::string text, TMsgDlgType dialogType, TMsgDlgButtons buttons, int helpContext,
                           std::optional<TMsgDlgBtn> defaultButton = std::nullopt)
{
    auto handler = MessageBoxHook().Get();
    if (!handler) return mrNone;
    return (*handler)(TAppMessageBox{std::move(text), dialogType, buttons, helpContext, defaultButton});
}

} // namespace

std::string NormalizeAppTextKey(std::string_view key)
{
    return LowerAsciiText(TrimBlanks(key));
}

std::string HashedTextKey(std::string_view prefix, std::string_view text)
{
    static constexpr char digits[] = "0123456789abcdef";
    // Hashed over UTF-16 units, not UTF-8 bytes, so the two differ for non-ASCII texts. Changing a
    // default by one character changes its key.
    std::uint32_t hash = Fnv1a32Utf16Units(Utf8ToUtf16(text));
    std::string key = NormalizeAppTextKey(prefix) + ".";
    // Highest four bits first, leading zeros kept: 0x1a47e90b gives "1" at shift 28, "a" at shift
    // 24 and "b" at shift 0.
    for (int shift = 28; shift >= 0; shift -= 4) key += digits[(hash >> shift) & 15];
    return key;
}

void SetAppTextLookup(TAppTextLookup lookup) { LookupHook().Set(std::move(lookup)); }

void SetAppMessageBoxHandler(TAppMessageBoxHandler handler) { MessageBoxHook().Set(std::move(handler)); }

std::string AppText(std::string_view key, std::string_view defaultText)
{
    auto lookup = LookupHook().Get();
    if (!lookup) return std::string(defaultText);
    return (*lookup)(key, defaultText);
}

std::string AppTextFmt(std::string_view key, std::string_view defaultFormat, std::span<const FormatArg> args)
{
    return Format(AppText(key, defaultFormat), args);
}

std::string AppNumberText(std::int64_t AValue)
{
    return GroupDigits(AValue, AppText("format.number.group_separator", "\u00a0"));
}

std::string AppMessageText(std::string_view defaultText)
{
    return AppText(HashedTextKey("message", defaultText), defaultText);
}

std::string AppMessageTextFmt(std::string_view defaultFormat, std::span<const FormatArg> args)
{
    // The unformatted text is hashed, so one key serves whatever the arguments are.
    return AppTextFmt(HashedTextKey("message", defaultFormat), defaultFormat, args);
}

TModalResult AppMessageDlg(std::string_view text, TMsgDlgType dialogType, TMsgDlgButtons buttons, int helpContext)
{
    return ShowMessageBox(AppMessageText(text), dialogType, buttons, helpContext);
}

TModalResult AppMessageDlg(std::string_view text, TMsgDlgType dialogType, TMsgDlgButtons buttons,
                           TMsgDlgBtn defaultButton)
{
    return ShowMessageBox(AppMessageText(text), dialogType, buttons, 0, defaultButton);
}

TModalResult AppMessageDlgFmt(std::string_view key, std::string_view defaultFormat, std::span<const FormatArg> args,
                              TMsgDlgType dialogType, TMsgDlgButtons buttons, int helpContext)
{
    // The key is used as given, not derived from a hash as in AppMessageDlg.
    return ShowMessageBox(AppTextFmt(key, defaultFormat, args), dialogType, buttons, helpContext);
}

} // namespace orvik
