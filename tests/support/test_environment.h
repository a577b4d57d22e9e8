#pragma once

#include <QString>

// Where a test finds the checkout and the build tree (set by CTest), and a few
// helpers shared by test programs.
namespace TestEnvironment {

// Root of the source checkout; test data lives below it.
QString sourceDir();

// Root of the build tree; built programs live in bin/ below it.
QString binaryDir();

// Path of a program built into the build tree's bin/ folder.
QString builtProgram(const QString& name);

}  // namespace TestEnvironment
