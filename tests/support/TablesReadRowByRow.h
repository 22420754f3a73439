#pragma once

// While it lives, the tables opened (or read afresh) hold none of their files in memory and
// read their rows from the file as they are asked for, as they read a table over 64 MB: a
// test's small tables take the path of a large one, its index carried across readings by
// the digests of its rows. Tables opened before keep the path they were read on until they
// read their file again.

#include "platform/DbfHooks.h"

class TablesReadRowByRow {
public:
    TablesReadRowByRow() { dbf::setContentLimitForTests(1); }
    ~TablesReadRowByRow() { dbf::setContentLimitForTests(0); }
    TablesReadRowByRow(const TablesReadRowByRow &) = delete;
    TablesReadRowByRow &operator=(const TablesReadRowByRow &) = delete;
};
