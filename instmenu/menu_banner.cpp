/*
 * Supplies the fixed text of the installation menu, which draw_menu prints row by row from the
 * top. The numbers in it are only text: menu_choice decides what an answer does. Entry 3 must
 * therefore stay the module at index 3 of module_codes, VDPR.
 */
#include "instmenu/menu_banner.h"

// A doubled backslash prints as one, so rows that contain it look too wide here but line up on the
// screen. One row too many does not compile; one too few leaves a null pointer that draw_menu
// would pass on.
const char* const menu_banner[MENU_BANNER_LINES] = {
    ":                                                   : 1=General Ledger        ",
    ": _________________________________________________ : 2=Accounts Payable      ",
    ": :                                               : : 3=Payroll               ",
    ": :  __.  __.  ___ .  .  __. .  .  __.  __.  __.  : : 4=Accounts Receivable   ",
    ": : :__: :__: :__  :  : :  : :\\ : :  \\ :  : :__:  : : 5=Inventory Control     ",
    ": : :  \\ : \\  :    \\  : :__: : \\: :  : :  : : \\   : : 6=Purchase Orders       ",
    ": : :__: :  \\ :___  \\_: :  : :  : :__: :__: :  \\  : : 7=Point of Sale         ",
    ": :                                               : : 8=Billing               ",
    ": :  ._____.______.______.______.______.______.   : : 9=Order Entry           ",
    ": :  :     :      :      :      :      :      :   : :10=Work in Process       ",
    ": :  :  .  :  ..  :  ..  :  .   :  ..  :  .   :   : :11=Customer Information  ",
    ": :  :_____:______:______:______:______:______:   : :12=Fixed Assets          ",
    ": :                                               : :13=Sample Data Files     ",
    ": :                                               : :-------------------------",
    ": :                                               : :99=Installation/Utilities",
    ": :_______________________________________________: :                         ",
    ":                                                   :                         ",
    ":                                                   :                         ",
    ":     Brevandor Accounting Suite - Installation Kit :                         ",
};
