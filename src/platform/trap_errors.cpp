/*
 * Turns an error number and description into one of five fixed wordings, and shows the result in
 * an information message box with a single OK button and the given title.
 */
#include "trap_errors.h"

namespace platform {

QString formatError(ErrorWording wording, int number, const QString& description) {
    const QString n = QString::number(number);
    switch (wording) {
    case ErrorWording::Standard:
        return QStringLiteral("错误号：") + n + QStringLiteral("描述：") + description;
    case ErrorWording::Spaced:
        return QStringLiteral("错误号: ") + n + QStringLiteral("错误描述: ") + description;
    case ErrorWording::SpacedBlank:
        return QStringLiteral("错误号: ") + n + QStringLiteral(" 错误描述: ") + description;
    case ErrorWording::SpacedNoBlank:
        return QStringLiteral("错误号: ") + n + QStringLiteral("错误描述:") + description;
    case ErrorWording::StandardBlank:
        return QStringLiteral("错误号：") + n + QStringLiteral(" 错误描述：") + description;
    }
    // Reached only for a value outside the enum, such as one cast from an int; the description is
    // then shown alone.
    return description;
}

void showError(const core::Error& e, ErrorWording wording, const QString& title) {
    msgBox(formatError(wording, e.number(), e.description()), Buttons::Ok, Icon::Information, title);
}

} // namespace platform
