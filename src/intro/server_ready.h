#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Runs done(true) at once when the server information is filled (a
// discovery went through); otherwise discovers the deployment's server
// first and runs done with its outcome. Nothing runs after context is gone.
void whenServerKnown(QObject* context, const std::function<void(bool known)>& done);

// Whether a discovery filled the server information.
bool serverKnown();

// The name the login screens show for the server the information holds:
// its own name, else its domain; empty before any discovery went through.
QString chosenServerName();
