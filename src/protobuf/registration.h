#pragma once

// The generated schema classes register themselves before main: the file's
// descriptor goes into protobuf's generated pool, every message type into the
// generated factory, and the default instances are made. The library version
// is checked at the same time (a mismatch ends the process with protobuf's own
// fatal message). Descriptors and reflection are only built when first asked
// for; the messenger's own traffic never needs them.
namespace Protobuf {

// The schema file's name in the generated pool.
extern const char* const schemaFileName;

// True when the generated pool knows the schema file and the generated
// factory hands out a prototype for each of its messages. Builds the
// descriptors, so it belongs in diagnostics and tests, not on a hot path.
bool isSchemaRegistered();

}  // namespace Protobuf
