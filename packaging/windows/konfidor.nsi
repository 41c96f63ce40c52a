; The Konfidor installer for Windows, built with makensis (tools/windows/installer.sh).
; It installs for the current user alone: into the user's own programs folder,
; without administrator rights, with a Start menu entry and an uninstaller that
; removes what it installed and nothing else; the user's data stays.
;
; makensis -DVERSION=x.y.z -DSTAGE=DIR -DFILES=files.nsh -DICON=konfidor.ico -DOUTFILE=FILE konfidor.nsi
;   STAGE  the installed layout (cmake --install)
;   FILES  the uninstaller's list of what STAGE holds (Delete and RMDir lines)
;   ICON   the program's icon, for the installer and the uninstaller

; A 64-bit installer (Unicode) for the 64-bit program.
Target amd64-unicode
!include MUI2.nsh

!define PRODUCT "Konfidor"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Konfidor"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Konfidor"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1029 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1029 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1029 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1029 "FileDescription" "Instalace programu ${PRODUCT}"
VIAddVersionKey /LANG=1029 "CompanyName" "Konfidor developers"
VIAddVersionKey /LANG=1029 "LegalCopyright" "Konfidor developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Czech"

; "Spustit" on the last page: the program in the user's own folder, as from the menu.
Function StartProgram
    SetOutPath "$PROFILE"
    Exec '"$INSTDIR\konfidor.exe"'
FunctionEnd

Function .onInit
    SetShellVarContext current
FunctionEnd

Function un.onInit
    SetShellVarContext current
FunctionEnd

Section "Konfidor"
    SetOutPath "$INSTDIR"
    File /r "${STAGE}/*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; Started from the menu, the program works in the user's own folder, as from a
    ; Linux desktop menu: the copy of a device's configuration (temp.xm~) lands
    ; there, never among the installed files.
    SetOutPath "$PROFILE"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\konfidor.exe" "" "$INSTDIR\konfidor.exe" 0
    SetOutPath "$INSTDIR"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Konfidor developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\konfidor.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only the files the installer put there, then each folder if it is empty: a
; folder the user chose may hold files of the user's own. The user's data
; (%LOCALAPPDATA%\konfidor) is not the installer's and stays.
Section "Uninstall"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ; The user's programs folder, which the install may have made: only when empty.
    RMDir "$LOCALAPPDATA\Programs"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
