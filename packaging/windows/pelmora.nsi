; Pelmora's setup program for 64-bit Windows. Built by scripts/windows-package, which passes
;   VERSION      the program's version (2.0.0)
;   STAGE        the folder to install (the distribution folder plus the guides)
;   FILES_NSH    generated: SetOutPath/File lines for every file of STAGE
;   REMOVE_NSH   generated: Delete/RMDir lines for the same files, deepest folders last
;   OUTFILE      the setup program to write
;   SIGN_UNINSTALLER  optional: the command that signs a file in place, given its path last
; Installs under Program Files\Pelmora, registers quorvel.dll machine-wide, adds the firewall rule
; of the class page, the Start-menu entry, the desktop shortcut and the entry in "Apps &
; features"; the uninstaller removes exactly what was installed and nothing the user made. /S installs and uninstalls silently.
; The finish page offers no "run" box: the program would start with this setup's administrator
; token (its CSV files on the administrator's desktop). The teacher starts it from the shortcut.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!define PRODUCT "Pelmora"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelmora"
!define UNINSTALLER "uninstall.exe"

!ifdef SIGN_UNINSTALLER
  !uninstfinalize '${SIGN_UNINSTALLER} "%1"' = 0
!endif

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; Installing again or over an older version goes to the folder already in use.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1041 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1041 "FileDescription" "${PRODUCT} セットアップ"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "Pelmora Teaching Materials Project"

!define MUI_ICON "${__FILEDIR__}\pelmora.ico"
!define MUI_UNICON "${__FILEDIR__}\pelmora.ico"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; Japanese first: the language chosen when Windows' own language is neither.
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "English"

LangString NeedAdmin ${LANG_JAPANESE} "Pelmora のインストールと削除には管理者の権限が必要です。管理者としてセットアップを実行してください。"
LangString NeedAdmin ${LANG_ENGLISH} "Installing or removing Pelmora needs administrator rights. Run the setup program as an administrator."
LangString Need64 ${LANG_JAPANESE} "Pelmora は 64 ビット版 Windows が必要です。"
LangString Need64 ${LANG_ENGLISH} "Pelmora needs 64-bit Windows."
LangString StillRunning ${LANG_JAPANESE} "Pelmora が起動しています。Pelmora を終了してから「再試行」を押してください。"
LangString StillRunning ${LANG_ENGLISH} "Pelmora is running. Close Pelmora, then press Retry."
LangString RegisterFailed ${LANG_JAPANESE} "部品 quorvel.dll を登録できませんでした。インストールを取り消しました。"
LangString RegisterFailed ${LANG_ENGLISH} "The component quorvel.dll could not be registered. The installation was undone."
LangString OldRemovalFailed ${LANG_JAPANESE} "以前の Pelmora を削除できませんでした。インストールを中止します。"
LangString OldRemovalFailed ${LANG_ENGLISH} "The earlier Pelmora could not be removed. The installation stops."
LangString FirewallFailed ${LANG_JAPANESE} "Windows ファイアウォールの規則を追加できませんでした。「クラスに表示」を初めて使うとき、Windows が許可を求めます。"
LangString FirewallFailed ${LANG_ENGLISH} "The Windows Firewall rule could not be added. Windows will ask for permission when 「クラスに表示」 is first used."

; The files of this version, removed on rollback and by the uninstaller. Only these: CSV files
; and anything else a user put into the folder stay, and a folder that is not empty stays.
!macro RemoveInstalledFiles
  !include "${REMOVE_NSH}"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
!macroend

; Calls the component's DllRegisterServer (REGISTER) or DllUnregisterServer with
; HKEY_CLASSES_ROOT standing for one hive's Software\Classes (HKLM or HKCU). Left alone,
; HKEY_CLASSES_ROOT writes go to the user's classes wherever the key exists there already: an
; administrator's per-user registration from an earlier run would take the machine's place.
; Sets the error flag when the hive cannot be opened or the call fails.
!macro CallComponentIn HIVE REGISTER
  !if "${HIVE}" == "HKLM"
    !define /redef CLASSES_ROOT_OF 0x80000002
  !else
    !define /redef CLASSES_ROOT_OF 0x80000001
  !endif
  ClearErrors
  ; KEY_ALL_ACCESS
  System::Call 'advapi32::RegCreateKeyExW(p ${CLASSES_ROOT_OF}, w "Software\Classes", i 0, p 0, i 0, i 0xF003F, p 0, *p .r8, p 0) i .r9'
  ${If} $9 <> 0
    SetErrors
  ${Else}
    System::Call 'advapi32::RegOverridePredefKey(p 0x80000000, p r8) i .r9'
    ${If} $9 <> 0
      SetErrors
    ${Else}
      !if "${REGISTER}" == "register"
        RegDLL "$INSTDIR\quorvel.dll"
      !else
        UnRegDLL "$INSTDIR\quorvel.dll"
      !endif
      ; Whatever the call did, HKEY_CLASSES_ROOT is itself again; the error flag stays.
      System::Call 'advapi32::RegOverridePredefKey(p 0x80000000, p 0)'
    ${EndIf}
    System::Call 'advapi32::RegCloseKey(p r8)'
  ${EndIf}
!macroend

; A running Pelmora.exe cannot be opened for writing: wait for the user to close it. Silent
; runs cannot ask and stop with exit code 2.
!macro WaitUntilClosed
  retry_open:
    ClearErrors
    IfFileExists "$INSTDIR\Pelmora.exe" 0 closed
    FileOpen $0 "$INSTDIR\Pelmora.exe" a
    IfErrors 0 opened
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(StillRunning)" /SD IDCANCEL IDRETRY retry_open
    SetErrorLevel 2
    Quit
  opened:
    FileClose $0
  closed:
!macroend

; The class page's devices reach Pelmora.exe on the school's private and domain networks only,
; never on a public one (a station, a café). Any earlier rule of the same name goes first, so
; installing again leaves one rule. A firewall that refuses costs only Windows' own question at
; the first sharing: it does not undo the installation.
!define FIREWALL_RULE "Pelmora"
!macro AddFirewallRule
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall delete rule name="${FIREWALL_RULE}"'
  Pop $0
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall add rule name="${FIREWALL_RULE}" dir=in action=allow program="$INSTDIR\Pelmora.exe" protocol=TCP profile=private,domain enable=yes'
  Pop $0
  ${If} $0 != 0
    DetailPrint "$(FirewallFailed)"
  ${EndIf}
!macroend
!macro RemoveFirewallRule
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall delete rule name="${FIREWALL_RULE}"'
  Pop $0
!macroend

!macro RequireAdmin
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_OK|MB_ICONSTOP "$(NeedAdmin)" /SD IDOK
    SetErrorLevel 740 ; the status Windows gives a program that needs elevation
    Quit
  ${EndIf}
!macroend

Function .onInit
  SetShellVarContext all
  SetRegView 64
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "$(Need64)" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  !insertmacro RequireAdmin
FunctionEnd

Section "Pelmora" SecMain
  SectionIn RO
  !insertmacro WaitUntilClosed

  ; An earlier installation in this folder goes first, through its own uninstaller (run in
  ; place), so that files the new version no longer has do not linger.
  ${If} ${FileExists} "$INSTDIR\${UNINSTALLER}"
    ClearErrors
    ExecWait '"$INSTDIR\${UNINSTALLER}" /S _?=$INSTDIR' $1
    ${If} ${Errors}
    ${OrIf} $1 != 0
      MessageBox MB_OK|MB_ICONSTOP "$(OldRemovalFailed)" /SD IDOK
      SetErrorLevel 2
      Abort
    ${EndIf}
    Delete "$INSTDIR\${UNINSTALLER}"
  ${EndIf}

  !include "${FILES_NSH}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; The component's own DllRegisterServer, as regsvr32 calls it, into the machine's classes. A
  ; per-user registration of the installing administrator (Pelmora registers itself so when it
  ; is started before setup ran) would hide it from that administrator: it goes first. A
  ; program without its component cannot read a meter, so a failure undoes the installation.
  !insertmacro CallComponentIn HKCU unregister
  !insertmacro CallComponentIn HKLM register
  ${If} ${Errors}
    DetailPrint "$(RegisterFailed)"
    SetOutPath "$TEMP" ; a folder that is the current directory cannot be removed
    !insertmacro RemoveInstalledFiles
    MessageBox MB_OK|MB_ICONSTOP "$(RegisterFailed)" /SD IDOK
    SetErrorLevel 3
    Abort
  ${EndIf}

  !insertmacro AddFirewallRule

  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Pelmora.exe" "" "$INSTDIR\Pelmora.exe" 0
  CreateShortCut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\Pelmora.exe" "" "$INSTDIR\Pelmora.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Pelmora Teaching Materials Project"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Pelmora.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
  !insertmacro RequireAdmin
FunctionEnd

Section "Uninstall"
  !insertmacro WaitUntilClosed
  ; Unregistering removes the component's keys; a component already gone is no reason to keep
  ; the rest, so a failure here does not stop the removal.
  !insertmacro CallComponentIn HKLM unregister
  !insertmacro CallComponentIn HKCU unregister
  !insertmacro RemoveFirewallRule
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  !insertmacro RemoveInstalledFiles
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
