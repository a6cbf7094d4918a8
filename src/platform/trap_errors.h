#pragma once

#include "db/connection.h"
#include "message_box.h"

#include <QString>
#include <exception>

namespace platform {

// The wordings with which handlers show a trapped error.
enum class ErrorWording {
    Standard,      // "错误号：" n "描述：" d
    Spaced,        // "错误号: " n "错误描述: " d
    SpacedBlank,   // "错误号: " n " 错误描述: " d
    SpacedNoBlank, // "错误号: " n "错误描述:" d
};

QString formatError(ErrorWording wording, int number, const QString& description);
void showError(const db::DbError& e, ErrorWording wording = ErrorWording::Standard,
               const QString& title = QStringLiteral("系统提示"));

// Runs fn; a database error (or any other exception) is shown with the wording and title, and false returned.
template <typename Fn>
bool trapErrors(Fn&& fn, ErrorWording wording = ErrorWording::Standard,
                const QString& title = QStringLiteral("系统提示")) {
    try {
        fn();
        return true;
    } catch (const db::DbError& e) {
        showError(e, wording, title);
    } catch (const std::exception& e) {
        showError(db::DbError(-1, QString::fromUtf8(e.what())), wording, title);
    }
    return false;
}

} // namespace platform
