#pragma once
// The ready-made services the `squish` command plugs into every App it starts: the tween runner
// and the dependency-injection container that wires each scene loaded (packages/di).

namespace sq {
class App;
}

void InstallPackages(sq::App& app);
