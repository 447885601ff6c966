#include "ks/qt/property_list.h"

namespace ks {

int type_counter = 0;

} // namespace ks
