/*
 * Turns a caught exception into a text entry, adds it to a log file and words the message for the
 * user. LogException builds the entry once through CrashLogEntryOf and FormatCrashLogEntry, then
 * offers it to AppendCrashLogEntry for each log path in turn. The path it returns is meant for
 * ExceptionMessageText, which picks its wording by it. Nothing is kept between calls.
 */
#include "shell/CrashLog.h"

#include "platform/AppText.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextFiles.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cxxabi.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>

namespace fs = std::filesystem;

namespace orvik::crash_log_cpp {
namespace {

constexpr std::string_view FatalText = AppMessageDefault("Wystapil blad krytyczny i program zostanie zamkniety.");
constexpr std::string_view LoggedText = AppMessageDefault("Wystapil blad programu. Zapisano informacje diagnostyczne.");
constexpr std::string_view NotLoggedText =
    AppMessageDefault("Wystapil blad programu. Nie udalo sie zapisac informacji diagnostycznych.");
constexpr std::string_view NoLogText = AppMessageDefault("Nie udalo sie zapisac informacji diagnostycznych.");

// The arguments as the kernel holds them, separated by blanks.
std::string ProcessCommandLine()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    // The kernel ends each argument with a zero byte, so "orvik\0a.orv\0" becomes "orvik a.orv".
    // The zeros at the end go first, or they would turn into trailing blanks. A file that cannot
    // be opened gives an empty text.
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    while (!text.empty() && text.back() == '\0') text.pop_back();
    for (char& c : text)
        if (c == '\0') c = ' ';
    return text;
}

// Owns one descriptor and closes it on each way out, raises included. Copying is barred because
// two owners would close the same number twice. A negative number, from a failed open, may be held
// and is not closed.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd) : FFd(fd) {}
    ~TFileDescriptor()
    {
        if (FFd >= 0) ::close(FFd);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Get() const { return FFd; }

private:
    int FFd;
};

// The error number comes in as a value because the calls that build the message may change errno.
[[noreturn]] void RaiseOpenError(const fs::path& file, int error)
{
    throw EFOpenError(
        AppMessageTextFmt("Nie mozna otworzyc pliku \"%s\": %s", {file.string(), SystemErrorText(error)}));
}

// The file's bytes, empty when it does not exist. A link planted in its place is not followed,
// and a FIFO never blocks the open.
std::string ReadExistingLog(const fs::path& file)
{
    TFileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        // Only a missing file counts as an empty log. Any other failure has to raise:
        // AppendCrashLogEntry rewrites the whole file, so an unread log taken as empty would lose
        // its old entries.
        if (errno == ENOENT) return {};
        RaiseOpenError(file, errno);
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the file checked is the very one that is read.
    if (::fstat(fd.Get(), &info) != 0) RaiseOpenError(file, errno);
    if (!S_ISREG(info.st_mode)) throw EFOpenError(AppMessageTextFmt("\"%s\" nie jest plikiem.", {file.string()}));
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before it delivered anything, so it is simply
            // repeated.
            if (errno == EINTR) continue;
            throw EReadError(
                AppMessageTextFmt("Blad odczytu pliku \"%s\": %s", {file.string(), SystemErrorText(errno)}));
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

} // namespace
} // namespace orvik::crash_log_cpp

namespace orvik {

std::string ExceptionClassName(const std::exception& error)
{
    // Through a reference to a polymorphic class typeid gives the class of the object raised, not
    // std::exception.
    const char* mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence std::free as the deleter. When it fails,
    // the mangled name is used instead.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                           &std::free);
    const std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
    // The last "::" outside template arguments ends the namespaces.
    std::size_t start = 0;
    int depth = 0;
    // For "a::TBox<b::C>" the first "::" sets start to 3, and the one inside the brackets is
    // passed over at depth 1, which leaves "TBox<b::C>".
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        else if (name[i] == '>') --depth;
        else if (depth == 0 && name[i] == ':' && name[i + 1] == ':') start = i + 2;
    }
    return name.substr(start);
}

std::string CrashLogTimeText(const std::tm& localTime, int milliseconds)
{
    // std::tm counts years from 1900 and months from 0.
    return Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d.%.3d",
                  {localTime.tm_year + 1900, localTime.tm_mon + 1, localTime.tm_mday, localTime.tm_hour,
                   localTime.tm_min, localTime.tm_sec, milliseconds});
}

TCrashLogEntry CrashLogEntryOf(const std::exception& error, bool fatal)
{
    using namespace std::chrono;
    // Seconds and milliseconds come from one clock reading; two readings could fall on either side
    // of a full second.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    const auto milliseconds = duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;

    TCrashLogEntry entry;
    entry.Time = CrashLogTimeText(local, static_cast<int>(milliseconds));
    entry.Fatal = fatal;
    entry.ClassName = ExceptionClassName(error);
    entry.Message = error.what();
    entry.ProgramFile = ProgramFilePath().string();
    entry.CommandLine = crash_log_cpp::ProcessCommandLine();
    entry.ProcessId = ::getpid();
    entry.ThreadId = ::gettid();
    // The stack is looked up by the object's address and type, so the error must be the caught
    // object itself, not a copy.
    entry.Stack = ExceptionStackOf(error);
    return entry;
}

std::string FormatCrashLogEntry(const TCrashLogEntry& entry)
{
    return Format("%s | %s | %s: %s | EXE=%s | CMD=%s | PID=%d | TID=%d",
                  {entry.Time, entry.Fatal ? "FATAL" : "EXCEPTION", entry.ClassName, entry.Message,
                   entry.ProgramFile, entry.CommandLine, entry.ProcessId, entry.ThreadId}) +
           "\r\nSTACK:\r\n" + FormatExceptionStack(entry.Stack);
}

std::string FormatCrashLogEntry(const std::exception& error, bool fatal)
{
    return FormatCrashLogEntry(CrashLogEntryOf(error, fatal));
}

fs::path CrashLogPath() { return BesideProgramFile(".crash.log"); }

fs::path FallbackCrashLogPath() { return UserCacheFolder() / (ProgramBaseName() + ".crash.log"); }

void AppendCrashLogEntry(const fs::path& file, const std::string& entry)
{
    CreateFolderOfFile(file);
    // The old log is read in full before anything is written. The entry is then added as one item
    // although it spans several lines.
    std::vector<std::string> lines = SplitLines(crash_log_cpp::ReadExistingLog(file));
    lines.push_back(entry);
    WriteFileAtomic(file, JoinLines(lines, "\r\n"));
}

std::optional<fs::path> LogException(const std::exception& error, bool fatal)
{
    try {
        const std::string entry = FormatCrashLogEntry(error, fatal);
        for (fs::path (*pathOf)() : {&CrashLogPath, &FallbackCrashLogPath}) {
            // The path is worked out inside this try as well, because FallbackCrashLogPath itself
            // may raise.
            try {
                const fs::path file = pathOf();
                AppendCrashLogEntry(file, entry);
                return file;
            } catch (const std::exception&) {
                // try the next place
            }
        }
    } catch (const std::exception&) {
        // an entry that cannot even be built is lost like one that cannot be written
    }
    return std::nullopt;
}

std::string ExceptionMessageText(const std::exception& error, bool fatal, const std::optional<fs::path>& writtenLog)
{
    using namespace crash_log_cpp;
    // A fatal error gets FatalText whether it was logged or not, so a missing log is told
    // separately by NoLogText below. NotLoggedText already says so for the other errors.
    std::string text = AppMessageText(fatal ? FatalText : writtenLog ? LoggedText : NotLoggedText);
    text += "\n\n" + ExceptionClassName(error) + ": " + error.what();
    if (writtenLog) text += "\n\nLog: " + writtenLog->string();
    else if (fatal) text += "\n\n" + AppMessageText(NoLogText);
    return text;
}

} // namespace orvik
