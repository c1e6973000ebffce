#pragma once
// The one schema of both engines, as numbered migrations. Each is applied once, in order, in a
// transaction of its own, and recorded in schema_migrations; several servers starting together on
// one PostgreSQL take turns (an advisory lock).
#include <string>
#include <vector>

#include "server/sql.h"

namespace server {

struct Migration {
  int version;
  const char* name;
  const char* sql;  // statements separated by ";\n"; {ID} is the engine's own key column
};

const std::vector<Migration>& Migrations();

// Applies the missing migrations; the versions applied now, in order.
std::vector<int> Migrate(SqlConnection& c);
// The highest version applied so far (SqlError before the first migration ever ran).
int SchemaVersion(SqlConnection& c);

}  // namespace server
