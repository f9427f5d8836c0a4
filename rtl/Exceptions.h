// Error classes shared by the window library, the copy logic and the tests.
// An exception's message is the text meant for the user, a byte string in the
// ANSI code page.
#pragma once

#include <exception>
#include <string>
#include <utility>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    // The class name as the error box of a failed start-up shows it.
    virtual const char* ClassName() const noexcept { return "Exception"; }

private:
    std::string message_;
};

// A silent abort: reported by nobody.
class EAbort : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EAbort"; }
};

// Raised by a control that refuses an operation or a property value.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EInvalidOperation"; }
};
