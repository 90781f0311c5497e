// The tax audit file checked against the published SAF-T PT 1.01_01 schema
// (tests/data/saft/SAFTPT1.01_01.xsd) by libxml2, and the test files kept beside it.
#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// The folder of the schema and of the expected files (tests/data/saft in the source tree).
QString pastaSaft();

// The schema's complaints about the file, one a line with its line number; empty when the file
// is valid. A file that cannot be read or parsed, or a schema that cannot be loaded, is a
// complaint too.
QStringList errosEsquemaSaft(const QString& ficheiro);

} // namespace testsupport
