#pragma once
// The host's start-up document:
// <CommandLineArguments><appletID>…</appletID><appletVersion>…</appletVersion>
// <appletInstanceID>…</appletInstanceID><appletDIR>…</appletDIR><isHighDPI>0|1</isHighDPI>
// </CommandLineArguments>, values escaped as XML text.
#include <string>

struct HostOptions;

std::string buildStartupDocument(const HostOptions& options);
