#pragma once

#include "core/error.h"
#include "message_box.h"

#include <QString>
#include <exception>
#include <optional>
#include <type_traits>

namespace platform {

// The wordings with which handlers show a trapped error.
enum class ErrorWording {
    Standard,      // "错误号：" n "描述：" d
    Spaced,        // "错误号: " n "错误描述: " d
    SpacedBlank,   // "错误号: " n " 错误描述: " d
    SpacedNoBlank, // "错误号: " n "错误描述:" d
    StandardBlank, // "错误号：" n " 错误描述：" d
};

QString formatError(ErrorWording wording, int number, const QString& description);
void showError(const core::Error& e, ErrorWording wording = ErrorWording::Standard,
               const QString& title = QStringLiteral("系统提示"));

// What trapErrors hands back: whether a procedure ran through, or a function's result (nothing when it failed).
template <typename R> struct Trapped { using type = std::optional<R>; };
template <> struct Trapped<void> { using type = bool; };

// Runs fn; the program's error (or any other exception) is shown with the wording and title. A function's result
// comes back as an optional, so a caller takes its fallback with value_or() instead of keeping a local that the
// failed call would have overwritten.
template <typename Fn>
auto trapErrors(Fn&& fn, ErrorWording wording = ErrorWording::Standard,
                const QString& title = QStringLiteral("系统提示")) ->
    typename Trapped<std::invoke_result_t<Fn&>>::type {
    using R = std::invoke_result_t<Fn&>;
    try {
        if constexpr (std::is_void_v<R>) {
            fn();
            return true;
        } else {
            return std::optional<R>(fn());
        }
    } catch (const core::Error& e) {
        showError(e, wording, title);
    } catch (const std::exception& e) {
        showError(core::Error(-1, QString::fromUtf8(e.what())), wording, title);
    }
    if constexpr (std::is_void_v<R>)
        return false;
    else
        return std::nullopt;
}

} // namespace platform
