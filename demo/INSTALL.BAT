@ECHO OFF
REM The Brevandor kit's sample installation procedure: it shows the
REM installation menu, acts on the choice that INSTMENU's exit status names,
REM and comes back to the menu until the operator quits.
REM
REM Run it in the kit directory, where SCRNDEF.DAT and CONFIGUR.DAT are;
REM INSTMENU and TERMSET are taken from the kit directory or PATH.
REM
REM The statuses it acts on (IF ERRORLEVEL n holds for n and above, so the
REM tests go from the highest down, after IF NOT ERRORLEVEL 0 has taken the
REM negative ones):
REM
REM   INSTMENU  2 to 14  menu entries 1 to 13: the module of that number
REM                      (status - 1) is installed; this sample only says so
REM             1        entry 99, installation and utilities: runs TERMSET
REM             15       quit: the procedure ends with status 0
REM             any other  not a status of INSTMENU, a negative one (a
REM                      Control-C or Control-Break that ended it, a crash)
REM                      among them: it stops with 1
REM
REM   TERMSET   0        the terminal is set up
REM             1        \CONFIG.SYS was created or extended: the machine must
REM                      be restarted before modules are installed, so the
REM                      procedure stops with 1 and installs nothing more
REM             2        a file error was reported: it stops with 2
REM             any other  it stops with 1: above 2, and below 0, as Windows
REM                      gives a program ended by Control-C or Control-Break
REM                      (0xC000013A) or by a crash (0xC0000005)
REM
REM Both programs end the operator's answer line with a carriage return
REM alone, so each message below begins by ending that line. A message that
REM the next screen would scroll away waits for a key first (PAUSE).

:MENU
INSTMENU
IF NOT ERRORLEVEL 0 GOTO BADMENU
IF ERRORLEVEL 16 GOTO BADMENU
IF ERRORLEVEL 15 GOTO QUIT
IF ERRORLEVEL 14 GOTO MOD13
IF ERRORLEVEL 13 GOTO MOD12
IF ERRORLEVEL 12 GOTO MOD11
IF ERRORLEVEL 11 GOTO MOD10
IF ERRORLEVEL 10 GOTO MOD9
IF ERRORLEVEL 9 GOTO MOD8
IF ERRORLEVEL 8 GOTO MOD7
IF ERRORLEVEL 7 GOTO MOD6
IF ERRORLEVEL 6 GOTO MOD5
IF ERRORLEVEL 5 GOTO MOD4
IF ERRORLEVEL 4 GOTO MOD3
IF ERRORLEVEL 3 GOTO MOD2
IF ERRORLEVEL 2 GOTO MOD1
IF ERRORLEVEL 1 GOTO SETUP
GOTO BADMENU

:MOD1
SET MODULE=1
SET MODNAME=General Ledger
GOTO INSTALL
:MOD2
SET MODULE=2
SET MODNAME=Accounts Payable
GOTO INSTALL
:MOD3
SET MODULE=3
SET MODNAME=Payroll
GOTO INSTALL
:MOD4
SET MODULE=4
SET MODNAME=Accounts Receivable
GOTO INSTALL
:MOD5
SET MODULE=5
SET MODNAME=Inventory Control
GOTO INSTALL
:MOD6
SET MODULE=6
SET MODNAME=Purchase Orders
GOTO INSTALL
:MOD7
SET MODULE=7
SET MODNAME=Point of Sale
GOTO INSTALL
:MOD8
SET MODULE=8
SET MODNAME=Billing
GOTO INSTALL
:MOD9
SET MODULE=9
SET MODNAME=Order Entry
GOTO INSTALL
:MOD10
SET MODULE=10
SET MODNAME=Work in Process
GOTO INSTALL
:MOD11
SET MODULE=11
SET MODNAME=Customer Information
GOTO INSTALL
:MOD12
SET MODULE=12
SET MODNAME=Fixed Assets
GOTO INSTALL
:MOD13
SET MODULE=13
SET MODNAME=Sample Data Files
GOTO INSTALL

:INSTALL
ECHO.
ECHO Installing module %MODULE%, %MODNAME% ...
PAUSE
GOTO MENU

:SETUP
TERMSET
IF NOT ERRORLEVEL 0 GOTO BADSET
IF ERRORLEVEL 3 GOTO BADSET
IF ERRORLEVEL 2 GOTO SETFAIL
IF ERRORLEVEL 1 GOTO RESTART
ECHO.
ECHO The terminal is set up.
PAUSE
GOTO MENU

:RESTART
ECHO.
ECHO CONFIG.SYS was changed: restart the machine, then run the installation again.
PAUSE
EXIT /B 1

:SETFAIL
ECHO.
ECHO TERMSET reported a file error; the installation stops.
EXIT /B 2

:BADSET
ECHO.
ECHO TERMSET ended with an unknown status; the installation stops.
EXIT /B 1

:BADMENU
ECHO.
ECHO INSTMENU ended with an unknown status; the installation stops.
EXIT /B 1

:QUIT
ECHO.
ECHO Installation ended.
EXIT /B 0
