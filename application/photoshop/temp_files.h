#pragma once
#include <QString>

namespace ks {

// This run's private folder for files exchanged with Photoshop: made once, readable by our
// user only, and kept after the run (the files are handed to Photoshop, which may still read
// them). Empty when it cannot be made.
QString private_temp_folder();

// A new, empty file in the private folder: prefix, "-", six random letters, "." and the
// extension (given with or without its dot). The file is created before its name is handed
// out, so nobody else can take the name in between. Empty when no file can be made.
QString temp_file_name(const QString& extension, const QString& prefix);

} // namespace ks
