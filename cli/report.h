#pragma once

#include <string>

namespace florwash {

// One line on standard error, prefixed with the program's name.
void ReportError(const std::string& message);

// "cannot read 'path': reason" and "cannot write 'path': reason".
std::string CannotRead(const std::string& path, const std::string& reason);
std::string CannotWrite(const std::string& path, const std::string& reason);
// "warning: 'path': what", for what went wrong without failing the file.
std::string Warning(const std::string& path, const std::string& what);

}  // namespace florwash
