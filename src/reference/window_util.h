#pragma once

#include "common/input_names.h"
#include "db/money_record.h"

#include <QLabel>
#include <QString>
#include <QWidget>

namespace reference {

using common::nameByLabel;

using db::trimBlanks;

} // namespace reference
