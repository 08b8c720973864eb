<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>KeyPlayback</name>
    <message>
        <source>Keystrokes not typed</source>
        <translation>Tastenanschläge nicht getippt</translation>
    </message>
</context>
<context>
    <name>TBrowseButton</name>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
</context>
<context>
    <name>TEntryList</name>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Aktiv</translation>
    </message>
</context>
<context>
    <name>THelpViewer</name>
    <message>
        <source>&lt;h2&gt;No help available&lt;/h2&gt;&lt;p&gt;The help file &lt;b&gt;%1&lt;/b&gt; cannot be opened: %2.&lt;/p&gt;&lt;p&gt;Reinstall Quorvane, or put quorvane.html beside the program.&lt;/p&gt;</source>
        <translation>&lt;h2&gt;Keine Hilfe verfügbar&lt;/h2&gt;&lt;p&gt;Die Hilfedatei &lt;b&gt;%1&lt;/b&gt; kann nicht geöffnet werden: %2.&lt;/p&gt;&lt;p&gt;Installieren Sie Quorvane neu, oder legen Sie quorvane.html neben das Programm.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Quorvane Help</source>
        <translation>Quorvane-Hilfe</translation>
    </message>
</context>
<context>
    <name>TShownNames</name>
    <message>
        <source>Execute Program</source>
        <translation>Programm ausführen</translation>
    </message>
    <message>
        <source>Play Multimedia or Internet</source>
        <translation>Multimedia oder Internet öffnen</translation>
    </message>
    <message>
        <source>Exit Windows</source>
        <translation>Sitzung beenden</translation>
    </message>
    <message>
        <source>Display Quorvane Editor</source>
        <translation>Quorvane-Editor zeigen</translation>
    </message>
    <message>
        <source>Display About Box</source>
        <translation>Info-Fenster zeigen</translation>
    </message>
    <message>
        <source>Quorvane Help</source>
        <translation>Quorvane-Hilfe</translation>
    </message>
    <message>
        <source>Empty Recycle Bin</source>
        <translation>Papierkorb leeren</translation>
    </message>
    <message>
        <source>Clear Recent Docs</source>
        <translation>Zuletzt benutzte Dokumente leeren</translation>
    </message>
    <message>
        <source>Shutdown</source>
        <translation>Herunterfahren</translation>
    </message>
    <message>
        <source>Log off</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>Neu starten</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
</context>
<context>
    <name>TTrayMenu</name>
    <message>
        <source>&amp;Edit quorvane...</source>
        <translation>Quorvane b&amp;earbeiten...</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>&amp;Über...</translation>
    </message>
    <message>
        <source>Quorvane &amp;Help</source>
        <translation>Quorvane-&amp;Hilfe</translation>
    </message>
    <message>
        <source>Quor&amp;vane</source>
        <translation>Quor&amp;vane</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
</context>
<context>
    <name>TfrmAbout</name>
    <message>
        <source>About Win Quorvane v1.3</source>
        <translation>Über Win Quorvane v1.3</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Win Quorvane v1.3</source>
        <translation>Win Quorvane v1.3</translation>
    </message>
    <message>
        <source>December 2026, GPL v3+</source>
        <translation>Dezember 2026, GPL v3+</translation>
    </message>
    <message>
        <source>Free software under the GNU General Public License, version 3 or later, with no warranty</source>
        <translation>Freie Software unter der GNU General Public License, Version 3 oder später, ohne Gewährleistung</translation>
    </message>
    <message>
        <source>Quorvane project</source>
        <translation>Quorvane-Projekt</translation>
    </message>
    <message>
        <source>Please visit:</source>
        <translation>Besuchen Sie:</translation>
    </message>
</context>
<context>
    <name>TfrmHotkeyEdit</name>
    <message>
        <source>Win Quorvane v1.3</source>
        <translation>Win Quorvane v1.3</translation>
    </message>
    <message>
        <source>Edit hotkey</source>
        <translation>Tastenkürzel bearbeiten</translation>
    </message>
    <message>
        <source>Add hotkey</source>
        <translation>Tastenkürzel hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Target:</source>
        <translation>&amp;Ziel:</translation>
    </message>
    <message>
        <source>Para&amp;meters</source>
        <translation>&amp;Parameter</translation>
    </message>
    <message>
        <source>Co&amp;mmandline:</source>
        <translation>Be&amp;fehlszeile:</translation>
    </message>
    <message>
        <source>All Files (*.*)|*.*|Program Files (*.exe;*.com)|*.exe;*.com|Batch Files (*.bat)|*.bat|Multimedia Files|*.wav;*.mp3;*.mpg;*.avi;*.mid;*.m3u</source>
        <extracomment>Pairs of a name and its patterns, all parted by &quot;|&quot;: translate the names only.</extracomment>
        <translation>Alle Dateien (*.*)|*.*|Programmdateien (*.exe;*.com)|*.exe;*.com|Stapeldateien (*.bat)|*.bat|Multimediadateien|*.wav;*.mp3;*.mpg;*.avi;*.mid;*.m3u</translation>
    </message>
    <message>
        <source>Hotkey have changed. Save changes?</source>
        <translation>Die Tastenkürzel wurden geändert. Änderungen speichern?</translation>
    </message>
    <message>
        <source>The hotkeys could not be saved to %1.

%2

Your changes are kept and not yet in use.</source>
        <translation>Die Tastenkürzel konnten nicht in %1 gespeichert werden.

%2

Ihre Änderungen bleiben erhalten und sind noch nicht in Gebrauch.</translation>
    </message>
    <message>
        <source>The hotkeys in %1 were changed by another program.

Reload them and lose your unapplied changes, or keep your changes and save them over the file at the next Apply?</source>
        <translation>Die Tastenkürzel in %1 wurden von einem anderen Programm geändert.

Neu laden und die noch nicht übernommenen Änderungen verlieren, oder Ihre Änderungen behalten und beim nächsten Übernehmen über die Datei speichern?</translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation>&amp;Neu laden</translation>
    </message>
    <message>
        <source>&amp;Keep Mine</source>
        <translation>&amp;Meine behalten</translation>
    </message>
    <message>
        <source>Hotkeys</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>Select Program to Run</source>
        <translation>Auszuführendes Programm wählen</translation>
    </message>
    <message>
        <source>Quorvane</source>
        <translation>Quorvane</translation>
    </message>
    <message>
        <source>Delete hotkey</source>
        <translation>Tastenkürzel löschen</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Web site</source>
        <translation>Webseite</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>&amp;Description:</source>
        <translation>&amp;Beschreibung:</translation>
    </message>
    <message>
        <source>A&amp;ction:</source>
        <translation>&amp;Aktion:</translation>
    </message>
    <message>
        <source>Shift</source>
        <translation>Umschalt</translation>
    </message>
    <message>
        <source>Ctrl</source>
        <translation>Strg</translation>
    </message>
    <message>
        <source>Alt</source>
        <translation>Alt</translation>
    </message>
    <message>
        <source>Win</source>
        <translation>Win</translation>
    </message>
    <message>
        <source>&amp;Hotkey:</source>
        <translation>&amp;Tastenkürzel:</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Taste</translation>
    </message>
    <message>
        <source>H&amp;otkey is active</source>
        <translation>Tastenkürzel &amp;eingeschaltet</translation>
    </message>
    <message>
        <source>Show icon on Windows &amp;taskbar</source>
        <translation>Symbol in der Windows-Tas&amp;kleiste zeigen</translation>
    </message>
    <message>
        <source>This desktop leaves hot keys to its own settings</source>
        <translation>Diese Arbeitsumgebung regelt Tastenkürzel in ihren eigenen Einstellungen</translation>
    </message>
    <message>
        <source>Bind &quot;quorvane --activate N&quot; to a key in the desktop&apos;s keyboard settings; N is the command&apos;s number, as &quot;quorvane --commands&quot; lists them.</source>
        <translation>Legen Sie „quorvane --activate N“ in den Tastatureinstellungen der Arbeitsumgebung auf eine Taste; N ist die Nummer des Befehls, wie „quorvane --commands“ sie auflistet.</translation>
    </message>
    <message>
        <source>Not bound by the desktop</source>
        <translation>Von der Arbeitsumgebung nicht belegt</translation>
    </message>
    <message>
        <source>Desktop hot key: %1</source>
        <translation>Tastenkürzel der Arbeitsumgebung: %1</translation>
    </message>
    <message>
        <source>Unapplied changes from the last session were kept. Restore them?</source>
        <translation>Nicht übernommene Änderungen der letzten Sitzung wurden aufbewahrt. Wiederherstellen?</translation>
    </message>
    <message>
        <source>A hot key could not be registered</source>
        <translation>Ein Tastenkürzel konnte nicht angemeldet werden</translation>
    </message>
    <message>
        <source>Hot keys could not be registered</source>
        <translation>Tastenkürzel konnten nicht angemeldet werden</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weiteres</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TfrmHotkeyError</name>
    <message>
        <source>Hotkey combination error</source>
        <translation>Fehler bei der Tastenkombination</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Program Files (*.exe *.com)</source>
        <translation>Programmdateien (*.exe *.com)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>This hotkey combination is in use by </source>
        <translation>Diese Tastenkombination benutzt schon </translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Fortfahren</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Path to Internet Browser:</source>
        <translation>Pfad zum Internet-Browser:</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>If you continue the hotkey combination for &apos;%1&apos; will not work.</source>
        <translation>Wenn Sie fortfahren, wird die Tastenkombination für „%1“ nicht funktionieren.</translation>
    </message>
    <message>
        <source>This hotkey combination is in use by another application.</source>
        <translation>Diese Tastenkombination wird von einer anderen Anwendung benutzt.</translation>
    </message>
</context>
<context>
    <name>quorvane</name>
    <message>
        <source>Quorvane runs without a tray icon</source>
        <translation>Quorvane läuft ohne Symbol im Infobereich</translation>
    </message>
    <message>
        <source>This desktop shows no notification area. Reach the editor with &quot;quorvane --show-editor&quot;, or by starting Quorvane again.</source>
        <translation>Diese Arbeitsumgebung zeigt keinen Infobereich. Den Editor erreichen Sie mit „quorvane --show-editor“ oder indem Sie Quorvane erneut starten.</translation>
    </message>
    <message>
        <source>warning: %1 is damaged: reading stopped at byte %2 (%3)</source>
        <translation>Warnung: %1 ist beschädigt: das Lesen endete bei Byte %2 (%3)</translation>
    </message>
    <message>
        <source>cannot save %1</source>
        <translation>Speichern nicht möglich: %1</translation>
    </message>
    <message>
        <source>no session bus (%1): single instance and the private messages are off</source>
        <translation>kein Sitzungsbus (%1): die einzelne Instanz und die privaten Nachrichten sind aus</translation>
    </message>
    <message>
        <source>%1; keystrokes cannot be typed</source>
        <translation>%1; Tastenanschläge können nicht getippt werden</translation>
    </message>
    <message>
        <source>private messages are off: %1</source>
        <translation>die privaten Nachrichten sind aus: %1</translation>
    </message>
    <message>
        <source>%1 is not a command index of the running instance</source>
        <translation>%1 ist keine Befehlsnummer der laufenden Instanz</translation>
    </message>
    <message>
        <source>the running instance ignored the request</source>
        <translation>die laufende Instanz hat die Anfrage übergangen</translation>
    </message>
    <message>
        <source>Quorvane is not running</source>
        <translation>Quorvane läuft nicht</translation>
    </message>
    <message>
        <source>cannot reach a running instance: %1</source>
        <translation>keine laufende Instanz erreichbar: %1</translation>
    </message>
    <message>
        <source>--autostart takes on or off; try &apos;quorvane --help&apos;</source>
        <translation>--autostart nimmt on oder off; siehe „quorvane --help“</translation>
    </message>
    <message>
        <source>cannot remove %1: %2</source>
        <translation>%1 kann nicht entfernt werden: %2</translation>
    </message>
    <message>
        <source>Quorvane no longer starts with the session.</source>
        <translation>Quorvane startet nicht mehr mit der Sitzung.</translation>
    </message>
    <message>
        <source>the program&apos;s path cannot be written in an autostart entry</source>
        <translation>der Pfad des Programms lässt sich in keinen Autostart-Eintrag schreiben</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Quorvane starts with the session: %1</source>
        <translation>Quorvane startet mit der Sitzung: %1</translation>
    </message>
    <message>
        <source>warning: %1: %2; nothing was activated</source>
        <translation>Warnung: %1: %2; nichts wurde aktiviert</translation>
    </message>
    <message>
        <source>Usage: quorvane [OPTION]
System-wide hot keys for X11 and Wayland desktops. With no option, starts the tray
program; when it runs already, its editor comes to the front.

  --show-editor        bring the running instance&apos;s editor to the front
  --play-keys N        have the running instance type the target of command N (as
                       --commands numbers them) into the focused window
  --activate N         have the running instance carry out command N as if its hot
                       key had been pressed; these three exit 0 when it acted, 1 when
                       it ignored the request, 2 when none runs

  --list [FILE]        print the entries of a definition file as tab-separated text
  --import TSV [FILE]  write the entries of tab-separated text (as --list prints it)
                       into a definition file; nothing is written if a line is wrong
  --commands [FILE]    activate a definition file without a desktop and print the
                       commands (index, command, hot key) and the tray menu it gives
  --type [--dry-run] KEYS
                       type the keystroke string KEYS into the focused window and
                       exit with its result code; --dry-run only prints the key events
  --autostart on|off   start the tray program with the desktop session, or no longer
  --help               show this help and exit
  --version            show the version and exit

FILE defaults to the program&apos;s own definition file, quorvane.def. A word that begins
with &quot;--&quot; is an option; after &quot;--&quot; it is taken as FILE, TSV or KEYS
(&apos;--type -- --verbose&apos; types --verbose). A missing, extra or bad operand exits with
status 64 and changes nothing.
QUORVANE_BACKEND=x11|portal overrides the desktop&apos;s way (X11, or Wayland&apos;s portals).
</source>
        <translation>Aufruf: quorvane [OPTION]
Systemweite Tastenkürzel für X11- und Wayland-Arbeitsumgebungen. Ohne Option startet das
Programm im Infobereich; läuft es schon, kommt sein Editor nach vorn.

  --show-editor        den Editor der laufenden Instanz nach vorn holen
  --play-keys N        die laufende Instanz das Ziel des Befehls N (nummeriert wie bei
                       --commands) in das Fenster mit dem Fokus tippen lassen
  --activate N         die laufende Instanz den Befehl N ausführen lassen, als wäre sein
                       Tastenkürzel gedrückt worden; diese drei enden mit 0, wenn sie
                       handelte, mit 1, wenn sie die Anfrage überging, und mit 2, wenn
                       keine läuft

  --list [DATEI]       die Einträge einer Definitionsdatei als Text mit Tabulatoren
                       ausgeben
  --import TSV [DATEI] die Einträge eines Texts mit Tabulatoren (wie --list ihn ausgibt)
                       in eine Definitionsdatei schreiben; ist eine Zeile falsch, wird
                       nichts geschrieben
  --commands [DATEI]   eine Definitionsdatei ohne Arbeitsumgebung aktivieren und die
                       Befehle (Nummer, Befehl, Tastenkürzel) und das Menü ausgeben
  --type [--dry-run] TASTEN
                       die Tastenfolge TASTEN in das Fenster mit dem Fokus tippen und mit
                       ihrem Ergebniscode enden; --dry-run gibt nur die Tastenereignisse aus
  --autostart on|off   das Programm mit der Sitzung starten, oder nicht mehr
  --help               diese Hilfe zeigen und enden
  --version            die Version zeigen und enden

DATEI ist ohne Angabe die eigene Definitionsdatei des Programms, quorvane.def. Ein Wort,
das mit &quot;--&quot; beginnt, ist eine Option; nach &quot;--&quot; gilt es als DATEI, TSV oder TASTEN
(&apos;--type -- --verbose&apos; tippt --verbose). Ein fehlender, überzähliger oder falscher
Operand endet mit Status 64 und ändert nichts.
QUORVANE_BACKEND=x11|portal wählt den Weg zur Arbeitsumgebung (X11 oder Waylands Portale).
</translation>
    </message>
    <message>
        <source>%1; try &apos;quorvane --help&apos;</source>
        <translation>%1; siehe „quorvane --help“</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is an option, not an operand of %2; put &apos;--&apos; before it to mean it as one</source>
        <translation>„%1“ ist eine Option, kein Operand von %2; ein „--“ davor macht es zu einem</translation>
    </message>
    <message>
        <source>missing operand: %1</source>
        <translation>fehlender Operand: %1</translation>
    </message>
    <message>
        <source>unexpected operand &apos;%1&apos;: %2</source>
        <translation>überzähliger Operand „%1“: %2</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>unbekannte Option „%1“</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an option</source>
        <translation>„%1“ ist keine Option</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; is not a command number</source>
        <translation>%1: „%2“ ist keine Befehlsnummer</translation>
    </message>
</context>
</TS>
