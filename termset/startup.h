#pragma once

// Start-up in its fixed order: station, CONFIG.SYS check on a PC, the
// catalog, CONFIGUR.DAT (created when missing), the catalog header and this
// console's record. The screen is not drawn yet.
void start_up();
