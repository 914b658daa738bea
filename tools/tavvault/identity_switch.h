#pragma once
// The per-user identity switch, as the vault manager reads it: with it on, key1 and key2
// come from the seeds in the file's ksm_user table instead of this machine's hardware.
namespace tavvault {

// True exactly when HKEY_LOCAL_MACHINE\SOFTWARE\Varnell\Identity\UserSpecificIdentity,
// value "Enabled", holds the text "1"; a missing key or value means off.
bool userIdentitySwitchOn();

}  // namespace tavvault
