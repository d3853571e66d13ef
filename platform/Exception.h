#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace platform {

// The one exception class the program catches: every failure the user is meant to see travels as
// one of these, carrying the text that the dialog will show.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// The message of any exception: ours carry it as text, the standard library's as what().
inline QString MessageOf(const std::exception& error) {
    const auto* ours = dynamic_cast<const Exception*>(&error);
    return ours ? ours->message() : QString::fromUtf8(error.what());
}

// A text that does not convert to the number or date asked for.
class ConvertError : public Exception {
public:
    using Exception::Exception;
};

} // namespace platform
