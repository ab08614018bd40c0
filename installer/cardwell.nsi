; The setup program: puts the distribution folder's files into one program
; folder, registers the context-menu extension of each architecture in its own
; registry view, attaches it to drives, and writes the uninstaller that takes
; all of it away again. The build passes:
;   DIST     the distribution folder
;   OUTFILE  the setup program to write
;   VERSION  the product version, four numbers with dots
;   CLSID    the extension's class
;   ICON     the formatter's icon
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all

!include LogicLib.nsh
!include WinVer.nsh
!include x64.nsh
!include FileFunc.nsh
!include MUI2.nsh

!define PRODUCT "ZEVORAN SD Memory Card Format"
!define PUBLISHER "ZEVORAN Corporation"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Cardwell"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
!define DRIVE_HANDLER_KEY "Software\Classes\Drive\shellex\ContextMenuHandlers\CARDSHEL"
!define APPROVED_KEY "Software\Microsoft\Windows\CurrentVersion\Shell Extensions\Approved"
!define HANDLER_NAME "CARDVERB Class"
; Windows' code for "done, restart to complete".
!define EXIT_RESTART_NEEDED 3010

; Every file is replaced or removed at the next restart when a running
; program (Explorer, holding the extension) keeps it open; versions are not
; compared, an installation always takes this product's files.
!define LIBRARY_IGNORE_VERSION
!define LIBRARY_SHELL_EXTENSION
!define LIBRARY_COM
!include Library.nsh

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\${PRODUCT}"
; A new version goes where the installed one is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${RIGHTS}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; ---- Shared by the installer and the uninstaller ---------------------------

; Refuses a system older than Windows 2000 and a user without administrator
; rights, with a message (none in silent mode) and exit code 2.
!macro RefuseUnsupportedSystems
    ${IfNot} ${AtLeastWin2000}
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs Windows 2000 or later." /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
        MessageBox MB_OK|MB_ICONSTOP "Administrator rights are needed to set up ${PRODUCT}." /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
!macroend

; Asks for a restart when a file in use waits for one; a silent run says so in
; its exit code instead.
!macro FinishWithRestart
    ${If} ${RebootFlag}
        ${If} ${Silent}
            SetErrorLevel ${EXIT_RESTART_NEEDED}
        ${Else}
            MessageBox MB_YESNO|MB_ICONQUESTION \
                "Some files are in use: Windows replaces or removes them when it restarts. Restart now?" IDNO +2
            Reboot
        ${EndIf}
    ${EndIf}
!macroend

; ---- The installer ---------------------------------------------------------

Function .onInit
    !insertmacro RefuseUnsupportedSystems
    ; A 32-bit installation's own keys are in the 32-bit view, on every system.
    SetRegView 32
FunctionEnd

; An installation in another folder than this one's is taken away first, by
; its own uninstaller, so that one installation remains.
Function RemoveInstallationElsewhere
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == ""
    ${OrIf} $0 == $INSTDIR
        Return
    ${EndIf}
    ${If} ${FileExists} "$0\${UNINSTALLER}"
        ExecWait '"$0\${UNINSTALLER}" /S _?=$0' $1
        Delete "$0\${UNINSTALLER}"
        RMDir "$0"
    ${EndIf}
FunctionEnd

!macro InstallFile type name
    !insertmacro InstallLib ${type} NOTSHARED REBOOT_NOTPROTECTED "${DIST}\${name}" "$INSTDIR\${name}" "$INSTDIR"
!macroend

Section "Install"
    Call RemoveInstallationElsewhere
    SetOutPath "$INSTDIR"
    !insertmacro InstallFile DLL "Cardwell.exe"
    !insertmacro InstallFile DLL "Cardwell.chm"
    !insertmacro InstallFile DLL "CARDHUB.DLL"
    !insertmacro InstallFile DLL "CARDLINK.dll"
    !insertmacro InstallFile REGDLL "CARDSHEL.dll"
    WriteRegStr HKLM "${DRIVE_HANDLER_KEY}" "" "${CLSID}"
    WriteRegStr HKLM "${APPROVED_KEY}" "${CLSID}" "${HANDLER_NAME}"
    ${If} ${RunningX64}
        ; In the 32-bit view: what waits for the restart is kept there, where
        ; the 32-bit helper that registers it then reads it.
        !define LIBRARY_X64
        !insertmacro InstallFile REGDLL "CARDSHEL64.dll"
        !undef LIBRARY_X64
        SetRegView 64
        WriteRegStr HKLM "${DRIVE_HANDLER_KEY}" "" "${CLSID}"
        WriteRegStr HKLM "${APPROVED_KEY}" "${CLSID}" "${HANDLER_NAME}"
        SetRegView 32
    ${EndIf}

    SetShellVarContext all
    CreateShortCut "${SHORTCUT}" "$INSTDIR\Cardwell.exe" "" "$INSTDIR\Cardwell.exe" 0

    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Cardwell.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    !insertmacro FinishWithRestart
SectionEnd

; ---- The uninstaller -------------------------------------------------------

Function un.onInit
    !insertmacro RefuseUnsupportedSystems
    SetRegView 32
FunctionEnd

; Deletes the key when it has neither subkeys nor values: the parents of the
; drive menu's key, which the installation made where no other handler had.
Function un.DeleteBareKey
    Exch $0 ; the key below HKLM
    Push $1
    EnumRegKey $1 HKLM "$0" 0
    ${If} $1 == ""
        EnumRegValue $1 HKLM "$0" 0
        ${If} $1 == ""
            ReadRegStr $1 HKLM "$0" ""
            ${If} $1 == ""
                DeleteRegKey HKLM "$0"
            ${EndIf}
        ${EndIf}
    ${EndIf}
    Pop $1
    Pop $0
FunctionEnd

; The drive menu's handler entry and the approval, in the view SetRegView
; chose, and the drive keys above the entry that only it needed.
!macro DetachFromDrives
    DeleteRegKey HKLM "${DRIVE_HANDLER_KEY}"
    DeleteRegValue HKLM "${APPROVED_KEY}" "${CLSID}"
    Push "Software\Classes\Drive\shellex\ContextMenuHandlers"
    Call un.DeleteBareKey
    Push "Software\Classes\Drive\shellex"
    Call un.DeleteBareKey
    Push "Software\Classes\Drive"
    Call un.DeleteBareKey
!macroend

!macro RemoveFile type name
    !insertmacro UnInstallLib ${type} NOTSHARED REBOOT_NOTPROTECTED "$INSTDIR\${name}"
!macroend

Section "Uninstall"
    ${If} ${RunningX64}
        !define LIBRARY_X64
        !insertmacro RemoveFile REGDLL "CARDSHEL64.dll"
        !undef LIBRARY_X64
        SetRegView 64
        !insertmacro DetachFromDrives
        SetRegView 32
    ${EndIf}
    !insertmacro RemoveFile REGDLL "CARDSHEL.dll"
    !insertmacro DetachFromDrives
    !insertmacro RemoveFile DLL "CARDLINK.dll"
    !insertmacro RemoveFile DLL "CARDHUB.DLL"
    !insertmacro RemoveFile DLL "Cardwell.chm"
    !insertmacro RemoveFile DLL "Cardwell.exe"

    SetShellVarContext all
    Delete "${SHORTCUT}"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir /REBOOTOK "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    !insertmacro FinishWithRestart
SectionEnd
