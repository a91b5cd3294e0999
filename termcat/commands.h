// The commands of termcat. Each returns the exit status: 0 done (for check:
// nothing found), 1 a fault was found or a file could not be read or written.
#pragma once

#include <string>

namespace termcat {

int list_catalog(const std::string& catalog_path);
int dump_catalog(const std::string& catalog_path);
int build_catalog(const std::string& text_path, const std::string& output_path);
int check_catalog(const std::string& catalog_path);
// catalog_path may be empty: no comparison with the catalog.
int list_consoles(const std::string& configuration_path, const std::string& catalog_path);

}  // namespace termcat
