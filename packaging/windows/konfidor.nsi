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
!include LogicLib.nsh
!include FileFunc.nsh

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
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE RefuseFolderOnPage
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

; A running program holds its files: Windows keeps the old ones in place while the
; rest is replaced or removed around them, a mix that starts no more. Its image
; cannot be opened for writing while it runs, so that is asked before anything is
; touched. The result, in $0, is empty when the folder is free.
!macro HeldCheck FILE
    ${If} $0 == ""
    ${AndIf} ${FileExists} "${FILE}"
        ClearErrors
        FileOpen $2 "${FILE}" a
        ${If} ${Errors}
            StrCpy $0 held
        ${Else}
            FileClose $2
        ${EndIf}
    ${EndIf}
!macroend
!macro RunningCheck UN ACTION
Function ${UN}RunningCheck
    StrCpy $0 ""
    !insertmacro HeldCheck "$INSTDIR\konfidor.exe"
    !insertmacro HeldCheck "$INSTDIR\konfidor.com"
    ${If} $0 != ""
        StrCpy $0 "Konfidor ze složky $INSTDIR je spuštěný. Ukončete ho a spusťte ${ACTION} znovu."
    ${EndIf}
FunctionEnd
!macroend
!insertmacro RunningCheck "" "instalaci"
!insertmacro RunningCheck "un." "odinstalaci"

; The folder the installer may write into: a new or empty one, or an earlier
; install of this program. A folder holding anything else is the user's: a file
; there of the same name as one installed (qt.conf) would be overwritten, and
; then removed with the program. The result, in $0, is empty when the folder may
; be used.
Function FolderCheck
    Call RunningCheck
    ${If} $0 != ""
        Return
    ${EndIf}
    ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    ${AndIf} ${FileExists} "$INSTDIR\konfidor.exe"
        Return
    ${EndIf}
    ${DirState} "$INSTDIR" $1
    ${If} $1 == 1
        StrCpy $0 "Složka $INSTDIR už obsahuje jiné soubory. Zvolte pro Konfidor novou nebo prázdnou složku."
    ${EndIf}
FunctionEnd

; On the folder page: the user may close the program or choose another folder.
Function RefuseFolderOnPage
    Call FolderCheck
    ${If} $0 != ""
        MessageBox MB_ICONSTOP|MB_OK "$0"
        Abort
    ${EndIf}
FunctionEnd

; Before anything is written or removed: a silent run ends with status 2 and the
; folder as it was.
!macro RefuseUnless CHECK
    Call ${CHECK}
    ${If} $0 != ""
        MessageBox MB_ICONSTOP|MB_OK "$0" /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
!macroend

; The folders of a nested /D= path that do not exist yet, which the install makes:
; the outermost of them in $CreatedFolder (empty when the install folder's parent
; exists), for the uninstaller to remove when they are left empty.
Var CreatedFolder
Function FindFoldersToCreate
    StrCpy $CreatedFolder ""
    ${GetParent} "$INSTDIR" $1
    ${DoWhile} $1 != ""
        ${If} ${FileExists} "$1\*.*"
            ${Break}
        ${EndIf}
        StrCpy $CreatedFolder $1
        ${GetParent} "$1" $1
    ${Loop}
FunctionEnd

Function un.onInit
    SetShellVarContext current
FunctionEnd

Section "Konfidor"
    !insertmacro RefuseUnless FolderCheck
    Call FindFoldersToCreate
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
    ${If} $CreatedFolder != ""
        WriteRegStr HKCU "${UNINSTALL_KEY}" "CreatedFolder" "$CreatedFolder"
    ${EndIf}
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only the files the installer put there, then each folder if it is empty: a
; folder the user chose may hold files of the user's own. The user's data
; (%LOCALAPPDATA%\konfidor) is not the installer's and stays.
Section "Uninstall"
    !insertmacro RefuseUnless un.RunningCheck
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ; The folders the install made around the install folder (the user's programs
    ; folder, a nested /D= path), each only when empty, when the entry is this
    ; folder's and the outermost of them encloses it.
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "CreatedFolder"
    StrLen $3 $1
    StrCpy $4 "$INSTDIR" $3
    StrCpy $5 "$INSTDIR" 1 $3
    ${If} $0 == $INSTDIR
    ${AndIf} $1 != ""
    ${AndIf} $4 == $1
    ${AndIf} $5 == "\"
        StrCpy $2 "$INSTDIR"
        ${Do}
            ${GetParent} "$2" $2
            ${If} $2 == ""
                ${Break}
            ${EndIf}
            RMDir "$2"
            ${IfThen} ${FileExists} "$2\*.*" ${|} ${Break} ${|}
        ${LoopUntil} $2 == $1
    ${EndIf}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
