#pragma once
// The crash log: one entry per error that reached the exception sink, appended to a ".crash.log"
// file named like the program, beside it; when that cannot be written, to a file of the same name
// in the private cache folder. Entries are never removed. Lines end with CR LF.
#include "shell/ExceptionStack.h"

#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace orvik {

// The error's class without namespaces ("EWriteError", "runtime_error").
std::string ExceptionClassName(const std::exception& error);

// What one entry says.
struct TCrashLogEntry {
    std::string Time; // CrashLogTimeText
    bool Fatal = false;
    std::string ClassName;
    std::string Message;
    std::string ProgramFile;
    std::string CommandLine;
    long long ProcessId = 0;
    long long ThreadId = 0;
    std::optional<TExceptionStack> Stack;
};

// "yyyy-mm-dd hh:nn:ss.zzz" of a local time.
std::string CrashLogTimeText(const std::tm& localTime, int milliseconds);
// The entry of an error caught now in this process and thread, with the stack of its raise.
TCrashLogEntry CrashLogEntryOf(const std::exception& error, bool fatal);

// The header line (time | kind | class: message | EXE= | CMD= | PID= | TID=), "STACK:" and the
// stack lines, joined by CR LF, without a final line end.
std::string FormatCrashLogEntry(const TCrashLogEntry& entry);
std::string FormatCrashLogEntry(const std::exception& error, bool fatal);

std::filesystem::path CrashLogPath();
// In the private cache folder; raises EInOutError when that folder is not safe to use.
std::filesystem::path FallbackCrashLogPath();

// Adds the entry after the file's lines and replaces the file atomically, creating its folder
// when missing. Symbolic links and anything but a plain file are refused (EFOpenError); the file
// is left as it was when writing fails.
void AppendCrashLogEntry(const std::filesystem::path& file, const std::string& entry);

// Appends the error's entry to CrashLogPath, else to FallbackCrashLogPath. Never raises: the file
// that received the entry, or nothing when neither could be written.
std::optional<std::filesystem::path> LogException(const std::exception& error, bool fatal);

// The error message for the user: what happened, the error's class and message, and the log
// that received the entry or that none could be written. Lines end with LF.
std::string ExceptionMessageText(const std::exception& error, bool fatal,
                                 const std::optional<std::filesystem::path>& writtenLog);

} // namespace orvik
