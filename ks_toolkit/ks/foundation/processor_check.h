#pragma once
#include <string>

class simd_availability;

namespace ks {

// Empty when a processor with these flags can run Halvaro, otherwise the message that says why not.
std::string processor_support_problem(const simd_availability& simd);

// Called first thing in main: on a processor without SSE4.1 it writes the message to standard
// error (and shows it when a QApplication exists) and returns false, so the program can end
// cleanly instead of crashing at the first vector instruction.
bool check_processor_support();

} // namespace ks
