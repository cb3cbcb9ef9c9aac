#pragma once
// Where the installed program keeps its data: the help file and the sample documents.
#include <string>
#include <string_view>

namespace vz {

// The running program's own path (/proc/self/exe), "" when the system does not say.
std::string own_executable_path();

// The data folder of an executable at this path: share/videziza in the folder above the one that
// holds it (bin/videziza beside share/videziza), or "" when that is not a folder.
std::string data_folder_beside(std::string_view executable);

// The data folder of the running program, found from its own location (/proc/self/exe), so that an
// installed tree works wherever it is moved; "" when there is none.
std::string installed_data_folder();

}  // namespace vz
