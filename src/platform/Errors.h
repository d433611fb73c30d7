/*
 * Gives thrown errors a common base, so one handler for Exception catches them all and reads the
 * text given at the throw. The subclasses add no data: they inherit the constructor, and differ
 * only in which handler matches them.
 */
#pragma once
// The program's exception classes share one base that carries a user-readable message.
#include <exception>
#include <string>

namespace orvik {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const std::string& Message() const noexcept { return FMessage; }
    // Points into FMessage, so the pointer lasts no longer than the exception object.
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

// General-purpose classes the model and file code raise.
class EArgumentException : public Exception { public: using Exception::Exception; };
class EArgumentOutOfRangeException : public EArgumentException { public: using EArgumentException::EArgumentException; };
// Also caught as EArgumentException, so a handler for that base must come after one for this
// class.
class EArgumentNilException : public EArgumentException { public: using EArgumentException::EArgumentException; };
class EConvertError : public Exception { public: using Exception::Exception; };
class EInvalidOperation : public Exception { public: using Exception::Exception; };
class ENotSupportedException : public Exception { public: using Exception::Exception; };
class EInOutError : public Exception { public: using Exception::Exception; };
// A handler for EInOutError catches this and the read, write, open and create errors below.
class EStreamError : public EInOutError { public: using EInOutError::EInOutError; };
class EReadError : public EStreamError { public: using EStreamError::EStreamError; };
class EWriteError : public EStreamError { public: using EStreamError::EStreamError; };
class EFOpenError : public EStreamError { public: using EStreamError::EStreamError; };
class EFCreateError : public EStreamError { public: using EStreamError::EStreamError; };

// The operating system's text for an errno value.
std::string SystemErrorText(int error);

} // namespace orvik
