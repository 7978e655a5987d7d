// The one place where the core's windows-1252 text meets Qt's Unicode.
#pragma once
#include <QString>
#include <string>
#include <string_view>

namespace tarvo::ui {

// A path in the text shows as the file system names it (CoreTextToUtf8).
QString FromCore(std::string_view cp1252);
std::string ToCore(const QString& text);

}  // namespace tarvo::ui
