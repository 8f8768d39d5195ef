/*
 * Defines five route-adding functions that leave the table they are given unchanged.
 */
#include "standin/src/Families.h"

namespace standin {
void addRestActivityPaths(RouteTable&) {}
void addRestVideoPaths(RouteTable&) {}
void addRestDiscoverPaths(RouteTable&) {}
void addRecordsPaths(RouteTable&) {}
void addAlternateRecordsPaths(RouteTable&) {}
} // namespace standin
