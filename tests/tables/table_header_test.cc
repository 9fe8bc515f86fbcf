// The engine's public header keeps SQLite to itself: code that uses tables
// never sees SQLite's names unless it includes sqlite3.h itself.
#include "tables/table.h"

#ifdef SQLITE_VERSION
#error "tables/table.h brings in sqlite3.h"
#endif
