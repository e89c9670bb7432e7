#pragma once

// The installer's signature test. The platform runs the checker and hands
// back its output; deciding whether that output names the vendor is ours.

#include <array>
#include <string_view>

#include "base/error.h"
#include "platform/processes.h"

namespace dravna {

// The Windows checker: PowerShell prints the signer's subject for a valid
// Authenticode signature and "BAD <status>" otherwise. The installer's path
// reaches it only through kSignatureFileVariable, never inside the script.
inline constexpr std::string_view kSignatureProgram = "powershell";
inline constexpr std::string_view kSignatureFileVariable = "DRAVNA_FILE";
inline constexpr std::string_view kSignatureScript =
    "$s = Get-AuthenticodeSignature -LiteralPath $env:DRAVNA_FILE; "
    "if ($s.Status -eq 'Valid') { $s.SignerCertificate.Subject } else { 'BAD ' + $s.Status }";
inline constexpr std::array<std::string_view, 4> kSignatureArguments{"-NoProfile", "-NonInteractive", "-Command",
                                                                     kSignatureScript};

// The checker's raw output for the installer, run hidden through the
// platform's process runner.
Result<std::string> runSignatureCheck(Processes& processes, const std::string& file);

// Passes only an output that names the vendor and does not start with "BAD".
Result<void> judgeSignature(std::string_view checkerOutput);

}  // namespace dravna
