/*
 * Converts text between the core's windows-1252 strings and Qt's QString, going through UTF-8 in
 * both directions.
 */
#include "ui/qt_text.h"

#include "common/cp1252.h"

namespace tarvo::ui {

QString FromCore(std::string_view cp1252) { return QString::fromStdString(CoreTextToUtf8(cp1252)); }

std::string ToCore(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

}  // namespace tarvo::ui
