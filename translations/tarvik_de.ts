<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AppTheme</name>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Midnight</source>
        <translation>Mitternacht</translation>
    </message>
    <message>
        <source>Ocean</source>
        <translation>Ozean</translation>
    </message>
    <message>
        <source>Warmth</source>
        <translation>Wärme</translation>
    </message>
    <message>
        <source>Golden</source>
        <translation>Golden</translation>
    </message>
</context>
<context>
    <name>DialogPrompts</name>
    <message>
        <source>Applying %1 to %2…</source>
        <translation>%1 wird auf %2 angewendet …</translation>
    </message>
    <message>
        <source>Applying EXIF dates to %1…</source>
        <translation>EXIF-Daten werden auf %1 angewendet …</translation>
    </message>
    <message>
        <source>Choose Track Logs</source>
        <translation>GPS-Tracks auswählen</translation>
    </message>
    <message>
        <source>Track logs (*.gpx *.kml *.nmea *.nma *.log *.txt *.json);;All files (*)</source>
        <translation>GPS-Tracks (*.gpx *.kml *.nmea *.nma *.log *.txt *.json);;Alle Dateien (*)</translation>
    </message>
    <message numerus="yes">
        <source>Placing %n file(s) from the track…</source>
        <translation>
            <numerusform>%n Datei wird anhand des Tracks verortet …</numerusform>
            <numerusform>%n Dateien werden anhand des Tracks verortet …</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weitere</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Drehen</translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s) cannot be turned without encoding them again, which loses a little of their quality:</source>
        <translation>
            <numerusform>%n Bild lässt sich nur drehen, wenn es neu kodiert wird, was etwas Qualität kostet:</numerusform>
            <numerusform>%n Bilder lassen sich nur drehen, wenn sie neu kodiert werden, was etwas Qualität kostet:</numerusform>
        </translation>
    </message>
    <message>
        <source>Setting their orientation tag instead turns them without any loss, for every program that reads the tag.</source>
        <translation>Stattdessen die Ausrichtungsangabe zu setzen, dreht sie ohne jeden Verlust – für jedes Programm, das die Angabe liest.</translation>
    </message>
    <message>
        <source>Set Orientation Tag</source>
        <translation>Ausrichtung setzen</translation>
    </message>
    <message>
        <source>Encode Again</source>
        <translation>Neu kodieren</translation>
    </message>
</context>
<context>
    <name>FileDialogFolderPicker</name>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
</context>
<context>
    <name>FileDragFeedback</name>
    <message numerus="yes">
        <source>%n file(s)</source>
        <translation>
            <numerusform>%n Datei</numerusform>
            <numerusform>%n Dateien</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FileOperations</name>
    <message>
        <source>Rename failed: %1</source>
        <translation>Umbenennen fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Rotate failed: %1</source>
        <translation>Drehen fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>A file named &quot;%1&quot; already exists</source>
        <translation>Eine Datei namens „%1“ gibt es bereits</translation>
    </message>
    <message>
        <source>Failed to move to Trash: %1</source>
        <translation>Verschieben in den Papierkorb fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Could not decode image</source>
        <translation>Bild konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>%1 images cannot be written back</source>
        <translation>%1-Bilder können nicht zurückgeschrieben werden</translation>
    </message>
    <message>
        <source>EXIF dates not written: %1</source>
        <translation>EXIF-Daten nicht geschrieben: %1</translation>
    </message>
    <message>
        <source>GPS position not written: %1</source>
        <translation>GPS-Position nicht geschrieben: %1</translation>
    </message>
    <message>
        <source>Turned “%1”, but %2</source>
        <translation>„%1“ gedreht, aber %2</translation>
    </message>
    <message>
        <source>its EXIF data could not be kept</source>
        <translation>seine EXIF-Daten konnten nicht erhalten werden</translation>
    </message>
</context>
<context>
    <name>FileTypeText</name>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>PDF Document</source>
        <translation>PDF-Dokument</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>%1 Image</source>
        <translation>%1-Bild</translation>
    </message>
    <message>
        <source>%1 File</source>
        <translation>%1-Datei</translation>
    </message>
</context>
<context>
    <name>GeotagPlanner</name>
    <message>
        <source>only JPEG files take GPS data</source>
        <translation>nur JPEG-Dateien nehmen GPS-Daten auf</translation>
    </message>
    <message>
        <source>no capture date</source>
        <translation>kein Aufnahmedatum</translation>
    </message>
    <message>
        <source>already has a position</source>
        <translation>hat schon eine Position</translation>
    </message>
</context>
<context>
    <name>PlatformWords</name>
    <message>
        <source>Ctrl</source>
        <translation>Strg</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>In der Dateiverwaltung zeigen</translation>
    </message>
    <message>
        <source>the file manager</source>
        <translation>der Dateiverwaltung</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Tarvik could not read its settings, so it starts with the default settings. Changes made in this session are not saved.</source>
        <translation>Tarvik konnte seine Einstellungen nicht lesen und startet deshalb mit den Standardeinstellungen. Änderungen in dieser Sitzung werden nicht gespeichert.</translation>
    </message>
</context>
<context>
    <name>ReasonText</name>
    <message>
        <source>no EXIF date</source>
        <translation>kein EXIF-Datum</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>ein Ordner</translation>
    </message>
    <message>
        <source>is a folder</source>
        <translation>ist ein Ordner</translation>
    </message>
    <message>
        <source>holds no positions</source>
        <translation>enthält keine Positionen</translation>
    </message>
    <message>
        <source>no XML element in it</source>
        <translation>enthält kein XML-Element</translation>
    </message>
    <message>
        <source>is no track log (GPX, KML, NMEA or location-history JSON)</source>
        <translation>ist keine Track-Datei (GPX, KML, NMEA oder JSON eines Standortverlaufs)</translation>
    </message>
    <message>
        <source>not valid XML at line %1: %2</source>
        <translation>kein gültiges XML in Zeile %1: %2</translation>
    </message>
    <message>
        <source>is XML, but neither GPX nor KML (%1)</source>
        <translation>ist XML, aber weder GPX noch KML (%1)</translation>
    </message>
</context>
<context>
    <name>StepNameText</name>
    <message>
        <source>Rename “%1” to “%2”</source>
        <translation>„%1“ in „%2“ umbenennen</translation>
    </message>
    <message>
        <source>Move “%1” to the Trash</source>
        <translation>„%1“ in den Papierkorb verschieben</translation>
    </message>
    <message numerus="yes">
        <source>Apply Date to %n file(s)</source>
        <translation>
            <numerusform>Datum auf %n Datei anwenden</numerusform>
            <numerusform>Datum auf %n Dateien anwenden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Apply EXIF Dates to %n file(s)</source>
        <translation>
            <numerusform>EXIF-Daten auf %n Datei anwenden</numerusform>
            <numerusform>EXIF-Daten auf %n Dateien anwenden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Apply Location to %n file(s)</source>
        <translation>
            <numerusform>Ort auf %n Datei anwenden</numerusform>
            <numerusform>Ort auf %n Dateien anwenden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Apply AI Names to %n file(s)</source>
        <translation>
            <numerusform>KI-Namen auf %n Datei anwenden</numerusform>
            <numerusform>KI-Namen auf %n Dateien anwenden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Shift Dates of %n file(s)</source>
        <translation>
            <numerusform>Aufnahmezeit von %n Datei verschieben</numerusform>
            <numerusform>Aufnahmezeit von %n Dateien verschieben</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Place from Track %n file(s)</source>
        <translation>
            <numerusform>%n Datei aus Track verorten</numerusform>
            <numerusform>%n Dateien aus Track verorten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Change %n file(s)</source>
        <translation>
            <numerusform>%n Datei ändern</numerusform>
            <numerusform>%n Dateien ändern</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Change dates of %n file(s)</source>
        <translation>
            <numerusform>Daten von %n Datei ändern</numerusform>
            <numerusform>Daten von %n Dateien ändern</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Rename %n file(s)</source>
        <translation>
            <numerusform>%n Datei umbenennen</numerusform>
            <numerusform>%n Dateien umbenennen</numerusform>
        </translation>
    </message>
    <message>
        <source>Copy Dates to “%1”</source>
        <translation>Daten auf „%1“ kopieren</translation>
    </message>
    <message>
        <source>Change “%1”</source>
        <translation>„%1“ ändern</translation>
    </message>
    <message>
        <source>Change dates of “%1”</source>
        <translation>Daten von „%1“ ändern</translation>
    </message>
    <message>
        <source>Rename “%1”</source>
        <translation>„%1“ umbenennen</translation>
    </message>
    <message>
        <source>Rotate “%1”</source>
        <translation>„%1“ drehen</translation>
    </message>
    <message>
        <source>Create “%1”</source>
        <translation>„%1“ anlegen</translation>
    </message>
</context>
<context>
    <name>TrackMatcher</name>
    <message>
        <source>the track has no times</source>
        <translation>der Track hat keine Zeitangaben</translation>
    </message>
    <message>
        <source>no fix within %1</source>
        <translation>kein Messpunkt innerhalb von %1</translation>
    </message>
    <message>
        <source>in a gap of %1 in the track (more than %2)</source>
        <translation>in einer Lücke von %1 im Track (mehr als %2)</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 Sek.</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 Min.</translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation>%1 Min. %2 Sek.</translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation>%1 Std.</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 Std. %2 Min.</translation>
    </message>
    <message>
        <source>%1 days</source>
        <translation>%1 Tage</translation>
    </message>
</context>
<context>
    <name>tarvik::AboutBox</name>
    <message>
        <source>About Tarvik</source>
        <translation>Über Tarvik</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>View Licences</source>
        <translation>Lizenzen anzeigen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>© 2026 Brennow
Free software under the GNU General Public License, version 3 or later.</source>
        <translation>© 2026 Brennow
Freie Software unter der GNU General Public License, Version 3 oder neuer.</translation>
    </message>
</context>
<context>
    <name>tarvik::AiIdentificationView</name>
    <message>
        <source>AI Image Analysis</source>
        <translation>KI-Bildanalyse</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>AI&apos;s guess:</source>
        <translation>Vermutung der KI:</translation>
    </message>
    <message>
        <source>Who are these people?</source>
        <translation>Wer sind diese Personen?</translation>
    </message>
    <message>
        <source>e.g. &quot;Jorvi and his wife Lissel&quot;</source>
        <translation>z. B. „Jorvi und seine Frau Lissel“</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
</context>
<context>
    <name>tarvik::AiRenameFlow</name>
    <message>
        <source>Apply AI Names</source>
        <translation>KI-Namen anwenden</translation>
    </message>
</context>
<context>
    <name>tarvik::AiRenameProgressDialog</name>
    <message>
        <source>AI Image Analysis</source>
        <translation>KI-Bildanalyse</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Ergebnisse</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>tarvik::AiRenameProgressState</name>
    <message>
        <source>Starting...</source>
        <translation>Wird gestartet …</translation>
    </message>
    <message>
        <source>Analyzing image %1 of %2...</source>
        <translation>Bild %1 von %2 wird analysiert …</translation>
    </message>
    <message>
        <source>Analyzed %1 of %2</source>
        <translation>%1 von %2 analysiert</translation>
    </message>
    <message>
        <source>Generating narrative summary...</source>
        <translation>Zusammenfassende Erzählung wird erstellt …</translation>
    </message>
    <message>
        <source>Error on %1 of %2</source>
        <translation>Fehler bei %1 von %2</translation>
    </message>
    <message>
        <source>Summarizing batch context — this may take a moment...</source>
        <translation>Kontext des Stapels wird zusammengefasst – das kann einen Moment dauern …</translation>
    </message>
    <message>
        <source>Analysis complete</source>
        <translation>Analyse abgeschlossen</translation>
    </message>
    <message>
        <source>Who are these people?</source>
        <translation>Wer sind diese Personen?</translation>
    </message>
    <message>
        <source>Paused at %1 of %2</source>
        <translation>Angehalten bei %1 von %2</translation>
    </message>
    <message>
        <source>Resuming...</source>
        <translation>Wird fortgesetzt …</translation>
    </message>
    <message>
        <source>Updating identification and re-analyzing...</source>
        <translation>Zuordnung wird aktualisiert und erneut analysiert …</translation>
    </message>
    <message>
        <source>Continuing analysis...</source>
        <translation>Analyse wird fortgesetzt …</translation>
    </message>
    <message numerus="yes">
        <source>Review %n Suggestion(s)</source>
        <translation>
            <numerusform>%n Vorschlag prüfen</numerusform>
            <numerusform>%n Vorschläge prüfen</numerusform>
        </translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source> (from cache)</source>
        <translation> (aus dem Zwischenspeicher)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>tarvik::AiRenameReviewDialog</name>
    <message>
        <source>Review AI Suggestions</source>
        <translation>KI-Vorschläge prüfen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>Deselect All</source>
        <translation>Auswahl aufheben</translation>
    </message>
    <message>
        <source>View Narrative</source>
        <translation>Erzählung anzeigen</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Suggested Name</source>
        <translation>Vorgeschlagener Name</translation>
    </message>
    <message>
        <source>Date Est.</source>
        <translation>Datum (geschätzt)</translation>
    </message>
    <message>
        <source>Confidence</source>
        <translation>Sicherheit</translation>
    </message>
    <message>
        <source>Remember</source>
        <translation>Merken</translation>
    </message>
    <message>
        <source>Remember these people for later runs</source>
        <translation>Diese Personen für spätere Läufe merken</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Suggestions</source>
        <translation>Vorschläge</translation>
    </message>
    <message>
        <source>Photo Narrative</source>
        <translation>Fotoerzählung</translation>
    </message>
    <message>
        <source>Narrative</source>
        <translation>Erzählung</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>tarvik::AiRenameReviewState</name>
    <message numerus="yes">
        <source>%n people identified: </source>
        <translation>
            <numerusform>%n Person erkannt: </numerusform>
            <numerusform>%n Personen erkannt: </numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n selected for rename</source>
        <translation>
            <numerusform>%1 von %n zum Umbenennen ausgewählt</numerusform>
            <numerusform>%1 von %n zum Umbenennen ausgewählt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Apply %n Rename(s)</source>
        <translation>
            <numerusform>%n Umbenennung anwenden</numerusform>
            <numerusform>%n Umbenennungen anwenden</numerusform>
        </translation>
    </message>
    <message>
        <source>People: </source>
        <translation>Personen: </translation>
    </message>
    <message numerus="yes">
        <source>%n suggestions  |  Cost: $%1</source>
        <translation>
            <numerusform>%n Vorschlag  |  Kosten: $%1</numerusform>
            <numerusform>%n Vorschläge  |  Kosten: $%1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::AiRenameService</name>
    <message>
        <source>Budget of $%1 reached after %2 %3</source>
        <translation>Budget von $%1 nach %2 %3 erreicht</translation>
    </message>
    <message>
        <source>image</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>images</source>
        <translation>Bildern</translation>
    </message>
</context>
<context>
    <name>tarvik::AiRenameSetupDialog</name>
    <message>
        <source>AI Image Analysis</source>
        <translation>KI-Bildanalyse</translation>
    </message>
    <message>
        <source>Checking for an API key</source>
        <translation>API-Schlüssel wird gesucht</translation>
    </message>
    <message>
        <source>AI Image Analysis requires an Anthropic API key.

To get started:</source>
        <translation>Die KI-Bildanalyse braucht einen API-Schlüssel von Anthropic.

So geht es los:</translation>
    </message>
    <message>
        <source>Your key is stored locally on this machine.</source>
        <translation>Ihr Schlüssel wird nur auf diesem Rechner gespeichert.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Open Settings</source>
        <translation>Einstellungen öffnen</translation>
    </message>
    <message>
        <source>Context (optional)</source>
        <translation>Kontext (optional)</translation>
    </message>
    <message>
        <source>Batch size</source>
        <translation>Stapelgröße</translation>
    </message>
    <message>
        <source>Image quality</source>
        <translation>Bildqualität</translation>
    </message>
    <message>
        <source>Model: </source>
        <translation>Modell: </translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modell</translation>
    </message>
    <message>
        <source>Human-readable names</source>
        <translation>Gut lesbare Namen</translation>
    </message>
    <message>
        <source>Ask me to identify people</source>
        <translation>Mich nach Personen fragen</translation>
    </message>
    <message>
        <source>Pauses to ask who&apos;s in the photo when the AI isn&apos;t sure</source>
        <translation>Hält an und fragt, wer auf dem Foto ist, wenn die KI unsicher ist</translation>
    </message>
    <message>
        <source>Start Analysis</source>
        <translation>Analyse starten</translation>
    </message>
    <message>
        <source>API Key Required</source>
        <translation>API-Schlüssel erforderlich</translation>
    </message>
    <message>
        <source>Budget for this run (US dollars, optional)</source>
        <translation>Budget für diesen Lauf (US-Dollar, optional)</translation>
    </message>
    <message>
        <source>No limit</source>
        <translation>Keine Grenze</translation>
    </message>
    <message>
        <source>Analyse again</source>
        <translation>Erneut analysieren</translation>
    </message>
    <message>
        <source>Sends every photo, also those analysed before with the same choices</source>
        <translation>Sendet jedes Foto, auch die schon mit denselben Einstellungen analysierten</translation>
    </message>
</context>
<context>
    <name>tarvik::AiRenameSetupState</name>
    <message numerus="yes">
        <source>%n people remembered from previous runs</source>
        <translation>
            <numerusform>%n Person aus früheren Läufen gemerkt</numerusform>
            <numerusform>%n Personen aus früheren Läufen gemerkt</numerusform>
        </translation>
    </message>
    <message>
        <source>Low (512px)</source>
        <translation>Niedrig (512 px)</translation>
    </message>
    <message>
        <source>Medium (768px)</source>
        <translation>Mittel (768 px)</translation>
    </message>
    <message>
        <source>High (1024px)</source>
        <translation>Hoch (1024 px)</translation>
    </message>
    <message>
        <source>Very High (1536px)</source>
        <translation>Sehr hoch (1536 px)</translation>
    </message>
    <message>
        <source>Sonnet (Recommended)</source>
        <translation>Sonnet (empfohlen)</translation>
    </message>
    <message>
        <source>Opus (Higher quality, higher cost)</source>
        <translation>Opus (höhere Qualität, höhere Kosten)</translation>
    </message>
    <message>
        <source>Haiku (Fastest, lowest cost)</source>
        <translation>Haiku (am schnellsten, am günstigsten)</translation>
    </message>
    <message>
        <source>1. Get an API key at </source>
        <translation>1. Holen Sie sich einen API-Schlüssel unter </translation>
    </message>
    <message>
        <source>Tell the AI about these photos...
e.g., &quot;Photos of my brother Jorvi from the 1970s to 2000s&quot;</source>
        <translation>Erzählen Sie der KI von diesen Fotos …
z. B. „Fotos meines Bruders Jorvi aus den 1970ern bis 2000ern“</translation>
    </message>
    <message>
        <source>e.g. &quot;Jorvi Skiing at Park City&quot;</source>
        <translation>z. B. „Jorvi beim Skifahren in Park City“</translation>
    </message>
    <message>
        <source>e.g. &quot;jorvi-skiing-at-park-city&quot;</source>
        <translation>z. B. „jorvi-beim-skifahren-in-park-city“</translation>
    </message>
    <message numerus="yes">
        <source>%n image(s)</source>
        <translation>
            <numerusform>%n Bild</numerusform>
            <numerusform>%n Bilder</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n image(s) selected</source>
        <translation>
            <numerusform>%n Bild ausgewählt</numerusform>
            <numerusform>%n Bilder ausgewählt</numerusform>
        </translation>
    </message>
    <message>
        <source>Estimated cost: $%1 - $%2</source>
        <translation>Geschätzte Kosten: $%1 – $%2</translation>
    </message>
    <message>
        <source>
2. Open Settings (Ctrl+,)
3. Paste your key in the &quot;AI Image Analysis&quot; section; it is saved as you type</source>
        <translation>
2. Öffnen Sie die Einstellungen (Strg+,)
3. Fügen Sie Ihren Schlüssel im Abschnitt „KI-Bildanalyse“ ein; er wird beim Tippen gespeichert</translation>
    </message>
    <message>
        <source>Photos are sent to %1</source>
        <translation>Die Fotos werden an %1 gesendet</translation>
    </message>
    <message>
        <source>The budget is an amount of US dollars, such as 2.50</source>
        <translation>Das Budget ist ein Betrag in US-Dollar, etwa 2.50</translation>
    </message>
    <message>
        <source>The server address in Settings is not an http or https address</source>
        <translation>Die Serveradresse in den Einstellungen ist keine http- oder https-Adresse</translation>
    </message>
    <message>
        <source>Choose the server&apos;s model in Settings first</source>
        <translation>Wählen Sie zuerst in den Einstellungen das Modell des Servers</translation>
    </message>
    <message>
        <source>Estimated cost: $0.00 (local)</source>
        <translation>Geschätzte Kosten: $0.00 (lokal)</translation>
    </message>
</context>
<context>
    <name>tarvik::AiRenameWindowDialogs</name>
    <message>
        <source>Renaming %1 files with their AI names…</source>
        <translation>%1 Dateien erhalten ihre KI-Namen …</translation>
    </message>
</context>
<context>
    <name>tarvik::AiServerSettingsState</name>
    <message>
        <source>Anthropic</source>
        <translation>Anthropic</translation>
    </message>
    <message>
        <source>Local or compatible server</source>
        <translation>Lokaler oder kompatibler Server</translation>
    </message>
    <message>
        <source>Enter an http or https address, such as %1</source>
        <translation>Geben Sie eine http- oder https-Adresse ein, etwa %1</translation>
    </message>
    <message>
        <source>Photos are sent to %1</source>
        <translation>Die Fotos werden an %1 gesendet</translation>
    </message>
    <message>
        <source>Asking the server for its models…</source>
        <translation>Der Server wird nach seinen Modellen gefragt …</translation>
    </message>
    <message>
        <source>The server lists no models; type the name</source>
        <translation>Der Server nennt keine Modelle; geben Sie den Namen ein</translation>
    </message>
    <message>
        <source>The server&apos;s list could not be had (%1); type the model&apos;s name</source>
        <translation>Die Liste des Servers war nicht zu bekommen (%1); geben Sie den Namen des Modells ein</translation>
    </message>
</context>
<context>
    <name>tarvik::AiServerSettingsView</name>
    <message>
        <source>Send photos to</source>
        <translation>Fotos senden an</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Serveradresse</translation>
    </message>
    <message>
        <source>Server model</source>
        <translation>Modell des Servers</translation>
    </message>
    <message>
        <source>Refresh List</source>
        <translation>Liste aktualisieren</translation>
    </message>
    <message>
        <source>Refresh the server&apos;s model list</source>
        <translation>Die Modellliste des Servers aktualisieren</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modell</translation>
    </message>
    <message>
        <source>Server key (optional)</source>
        <translation>Serverschlüssel (optional)</translation>
    </message>
    <message>
        <source>Key for the server (optional)</source>
        <translation>Schlüssel für den Server (optional)</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Schlüssel</translation>
    </message>
</context>
<context>
    <name>tarvik::ApiKeyField</name>
    <message>
        <source>Anthropic API Key</source>
        <translation>API-Schlüssel für Anthropic</translation>
    </message>
    <message>
        <source>Remove API key</source>
        <translation>API-Schlüssel entfernen</translation>
    </message>
    <message>
        <source>API key saved</source>
        <translation>API-Schlüssel gespeichert</translation>
    </message>
    <message>
        <source>Get a key at </source>
        <translation>Einen Schlüssel erhalten Sie unter </translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Verbergen</translation>
    </message>
</context>
<context>
    <name>tarvik::ApiKeyService</name>
    <message>
        <source>no credential store is running (such as GNOME Keyring or KWallet)</source>
        <translation>es läuft kein Schlüsselbund (etwa GNOME Keyring oder KWallet)</translation>
    </message>
    <message>
        <source>no credential store could be reached</source>
        <translation>kein Schlüsselbund erreichbar</translation>
    </message>
    <message>
        <source>no credential store could be reached (%1)</source>
        <translation>kein Schlüsselbund erreichbar (%1)</translation>
    </message>
    <message>
        <source>the credential store refused access</source>
        <translation>der Schlüsselbund hat den Zugriff verweigert</translation>
    </message>
    <message>
        <source>the credential store reported an error</source>
        <translation>der Schlüsselbund hat einen Fehler gemeldet</translation>
    </message>
    <message>
        <source>The API key cannot be stored: %1</source>
        <translation>Der API-Schlüssel kann nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>The API key cannot be removed: %1</source>
        <translation>Der API-Schlüssel kann nicht entfernt werden: %1</translation>
    </message>
</context>
<context>
    <name>tarvik::AppShell</name>
    <message>
        <source>&amp;Tarvik</source>
        <translation>&amp;Tarvik</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>About Tarvik</source>
        <translation>Über Tarvik</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Einstellungen …</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Tarvik Help</source>
        <translation>Tarvik-Hilfe</translation>
    </message>
    <message>
        <source>Shift Dates…</source>
        <translation>Aufnahmezeit verschieben …</translation>
    </message>
    <message>
        <source>Place from Track…</source>
        <translation>Aus Track verorten …</translation>
    </message>
    <message>
        <source>Folder Map</source>
        <translation>Ordnerkarte</translation>
    </message>
    <message>
        <source>Rotate Clockwise</source>
        <translation>Im Uhrzeigersinn drehen</translation>
    </message>
    <message>
        <source>Rotate Counter-Clockwise</source>
        <translation>Gegen den Uhrzeigersinn drehen</translation>
    </message>
    <message>
        <source>Rotate 180°</source>
        <translation>Um 180° drehen</translation>
    </message>
</context>
<context>
    <name>tarvik::BucketPanel</name>
    <message>
        <source>Sorted ascending</source>
        <translation>Aufsteigend sortiert</translation>
    </message>
    <message>
        <source>Sorted descending</source>
        <translation>Absteigend sortiert</translation>
    </message>
    <message>
        <source>%1 sorted ascending</source>
        <translation>%1 aufsteigend sortiert</translation>
    </message>
    <message>
        <source>%1 sorted descending</source>
        <translation>%1 absteigend sortiert</translation>
    </message>
</context>
<context>
    <name>tarvik::BulkExifFlow</name>
    <message>
        <source>Apply EXIF Dates</source>
        <translation>EXIF-Daten anwenden</translation>
    </message>
</context>
<context>
    <name>tarvik::BusySpinner</name>
    <message>
        <source>Working</source>
        <translation>In Arbeit</translation>
    </message>
</context>
<context>
    <name>tarvik::CancelApplyButtons</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>tarvik::ChangeSlot</name>
    <message>
        <source>a change</source>
        <translation>eine Änderung</translation>
    </message>
    <message>
        <source>Wait until “%1” has finished</source>
        <translation>Warten Sie, bis „%1“ fertig ist</translation>
    </message>
</context>
<context>
    <name>tarvik::ConfidenceBadge</name>
    <message>
        <source>Confidence</source>
        <translation>Sicherheit</translation>
    </message>
    <message>
        <source>Confidence: %1</source>
        <translation>Sicherheit: %1</translation>
    </message>
</context>
<context>
    <name>tarvik::DateAssignmentConfirmDialog</name>
    <message numerus="yes">
        <source>%n file(s)</source>
        <translation>
            <numerusform>%n Datei</numerusform>
            <numerusform>%n Dateien</numerusform>
        </translation>
    </message>
    <message>
        <source>Apply Date</source>
        <translation>Datum anwenden</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) skipped due to naming conflicts</source>
        <translation>
            <numerusform>%n Datei wegen Namenskonflikt übersprungen</numerusform>
            <numerusform>%n Dateien wegen Namenskonflikten übersprungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) will be renamed:</source>
        <translation>
            <numerusform>%n Datei wird umbenannt:</numerusform>
            <numerusform>%n Dateien werden umbenannt:</numerusform>
        </translation>
    </message>
    <message>
        <source>Current Name</source>
        <translation>Aktueller Name</translation>
    </message>
    <message>
        <source>New Name</source>
        <translation>Neuer Name</translation>
    </message>
    <message>
        <source>CONFLICT</source>
        <translation>KONFLIKT</translation>
    </message>
    <message>
        <source>Apply (%1)</source>
        <translation>Anwenden (%1)</translation>
    </message>
    <message>
        <source>The EXIF dates (DateTimeOriginal, CreateDate, ModifyDate and their zones) of %1 will be overwritten.</source>
        <translation>Die EXIF-Daten (DateTimeOriginal, CreateDate, ModifyDate und ihre Zonen) von %1 werden überschrieben.</translation>
    </message>
    <message>
        <source>1 photo</source>
        <translation>1 Foto</translation>
    </message>
    <message>
        <source>%1 photos</source>
        <translation>%1 Fotos</translation>
    </message>
    <message>
        <source>EXIF Date Overwritten</source>
        <translation>EXIF-Datum überschrieben</translation>
    </message>
    <message>
        <source>Time zone:</source>
        <translation>Zeitzone:</translation>
    </message>
</context>
<context>
    <name>tarvik::DateAssignmentFlow</name>
    <message numerus="yes">
        <source>%n error(s): %1</source>
        <translation>
            <numerusform>%n Fehler: %1</numerusform>
            <numerusform>%n Fehler: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Apply Date</source>
        <translation>Datum anwenden</translation>
    </message>
</context>
<context>
    <name>tarvik::DateBucketPanel</name>
    <message>
        <source>Date Buckets</source>
        <translation>Datumsfächer</translation>
    </message>
    <message>
        <source>Add decade</source>
        <translation>Jahrzehnt hinzufügen</translation>
    </message>
    <message>
        <source>New date bucket</source>
        <translation>Neues Datumsfach</translation>
    </message>
    <message>
        <source>Add bucket</source>
        <translation>Fach hinzufügen</translation>
    </message>
    <message>
        <source>No buckets yet</source>
        <translation>Noch keine Fächer</translation>
    </message>
    <message>
        <source>Use YYYY, YYYY-MM, or YYYY-MM-DD</source>
        <translation>Verwenden Sie JJJJ, JJJJ-MM oder JJJJ-MM-TT</translation>
    </message>
    <message>
        <source>Bucket already exists</source>
        <translation>Dieses Fach gibt es schon</translation>
    </message>
    <message>
        <source>Date buckets</source>
        <translation>Datumsfächer</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>YYYY, YYYY-MM, or YYYY-MM-DD</source>
        <translation>JJJJ, JJJJ-MM oder JJJJ-MM-TT</translation>
    </message>
</context>
<context>
    <name>tarvik::DateShiftDialog</name>
    <message>
        <source>Shift Dates</source>
        <translation>Aufnahmezeit verschieben</translation>
    </message>
    <message>
        <source>Shift by</source>
        <translation>Verschieben um</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>Tage</translation>
    </message>
    <message>
        <source> d</source>
        <comment>days</comment>
        <translation> Tg.</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Stunden</translation>
    </message>
    <message>
        <source> h</source>
        <comment>hours</comment>
        <translation> Std.</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source> min</source>
        <comment>minutes</comment>
        <translation> Min.</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source> s</source>
        <comment>seconds</comment>
        <translation> Sek.</translation>
    </message>
    <message>
        <source>This photo was taken at</source>
        <translation>Dieses Foto wurde aufgenommen am</translation>
    </message>
    <message>
        <source>Taken at</source>
        <translation>Aufgenommen am</translation>
    </message>
    <message>
        <source>For one selected photo with a capture date</source>
        <translation>Für ein einzelnes ausgewähltes Foto mit Aufnahmedatum</translation>
    </message>
    <message>
        <source>Time zone:</source>
        <translation>Zeitzone:</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Capture Date</source>
        <translation>Aufnahmedatum</translation>
    </message>
    <message>
        <source>New Capture Date</source>
        <translation>Neues Aufnahmedatum</translation>
    </message>
    <message>
        <source>New Name</source>
        <translation>Neuer Name</translation>
    </message>
</context>
<context>
    <name>tarvik::DateShiftFlow</name>
    <message numerus="yes">
        <source>Shifted %n file(s) by %1</source>
        <translation>
            <numerusform>%n Datei um %1 verschoben</numerusform>
            <numerusform>%n Dateien um %1 verschoben</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n left alone</source>
        <translation>
            <numerusform>, %n ausgelassen</numerusform>
            <numerusform>, %n ausgelassen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n error(s): </source>
        <translation>
            <numerusform>, %n Fehler: </numerusform>
            <numerusform>, %n Fehler: </numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::DateShiftState</name>
    <message>
        <source>left alone: %1</source>
        <translation>ausgelassen: %1</translation>
    </message>
    <message>
        <source>CONFLICT: %1</source>
        <translation>KONFLIKT: %1</translation>
    </message>
    <message>
        <source>Apply (%1)</source>
        <translation>Anwenden (%1)</translation>
    </message>
    <message>
        <source>Reading the dates…</source>
        <translation>Die Daten werden gelesen …</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) will be shifted by %1</source>
        <translation>
            <numerusform>%n Datei wird um %1 verschoben</numerusform>
            <numerusform>%n Dateien werden um %1 verschoben</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n left alone</source>
        <translation>
            <numerusform>, %n ausgelassen</numerusform>
            <numerusform>, %n ausgelassen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n skipped due to naming conflicts</source>
        <translation>
            <numerusform>, %n wegen Namenskonflikt übersprungen</numerusform>
            <numerusform>, %n wegen Namenskonflikten übersprungen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::DraggableTile</name>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>%1 entfernen</translation>
    </message>
</context>
<context>
    <name>tarvik::EmptyFolderView</name>
    <message>
        <source>Open a folder to get started</source>
        <translation>Öffnen Sie einen Ordner, um zu beginnen</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
</context>
<context>
    <name>tarvik::FileActions</name>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>In den Papierkorb verschieben</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Drehen</translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 pictures not turned; the last: %2</source>
        <translation>
            <numerusform>%n von %1 Bildern nicht gedreht; zuletzt: %2</numerusform>
            <numerusform>%n von %1 Bildern nicht gedreht; zuletzt: %2</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::FileDateCopyConfirmDialog</name>
    <message>
        <source>Copy File Dates</source>
        <translation>Dateidaten kopieren</translation>
    </message>
    <message>
        <source>Created: %1
Modified: %2</source>
        <translation>Erstellt: %1
Geändert: %2</translation>
    </message>
    <message>
        <source>(offset: %1)</source>
        <translation>(Versatz: %1)</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Copy dates from:</source>
        <translation>Daten kopieren von:</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>Nach:</translation>
    </message>
    <message>
        <source>Time zone:</source>
        <translation>Zeitzone:</translation>
    </message>
</context>
<context>
    <name>tarvik::FileDateCopyFlow</name>
    <message>
        <source>Error copying dates: %1</source>
        <translation>Fehler beim Kopieren der Daten: %1</translation>
    </message>
    <message>
        <source>Copy Dates</source>
        <translation>Daten kopieren</translation>
    </message>
</context>
<context>
    <name>tarvik::FileDetailLoader</name>
    <message>
        <source>The page could not be rendered</source>
        <translation>Die Seite konnte nicht dargestellt werden</translation>
    </message>
    <message>
        <source>The picture could not be decoded</source>
        <translation>Das Bild konnte nicht gelesen werden</translation>
    </message>
</context>
<context>
    <name>tarvik::FileDetailPanel</name>
    <message>
        <source>File details</source>
        <translation>Dateidetails</translation>
    </message>
    <message>
        <source>Select a file to view details</source>
        <translation>Wählen Sie eine Datei, um ihre Details zu sehen</translation>
    </message>
    <message>
        <source>File information</source>
        <translation>Dateiinformationen</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Erstellt</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>EXIF Date</source>
        <translation>EXIF-Datum</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Ort</translation>
    </message>
    <message>
        <source>Altitude</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Caption</source>
        <translation>Bildunterschrift</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Filename Date</source>
        <translation>Datum im Dateinamen</translation>
    </message>
    <message>
        <source>Apply date from:</source>
        <translation>Datum übernehmen aus:</translation>
    </message>
    <message>
        <source>Use EXIF</source>
        <translation>EXIF verwenden</translation>
    </message>
    <message>
        <source>Use Created</source>
        <translation>Erstellt verwenden</translation>
    </message>
    <message>
        <source>Use Modified</source>
        <translation>Geändert verwenden</translation>
    </message>
    <message>
        <source>Use Filename</source>
        <translation>Dateiname verwenden</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>No location</source>
        <translation>Kein Ort</translation>
    </message>
    <message>
        <source>Does not match created date</source>
        <translation>Passt nicht zum Erstellungsdatum</translation>
    </message>
    <message numerus="yes">
        <source>Use EXIF (%n file(s))</source>
        <translation>
            <numerusform>EXIF verwenden (%n Datei)</numerusform>
            <numerusform>EXIF verwenden (%n Dateien)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::FileList</name>
    <message>
        <source>Columns</source>
        <translation>Spalten</translation>
    </message>
</context>
<context>
    <name>tarvik::FileListModel</name>
    <message>
        <source>Filename date does not match created date</source>
        <translation>Datum im Dateinamen passt nicht zum Erstellungsdatum</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Erstellt</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
</context>
<context>
    <name>tarvik::FilePreviewView</name>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
</context>
<context>
    <name>tarvik::FileRowMenu</name>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Title Case</source>
        <translation>Wortanfänge groß</translation>
    </message>
    <message>
        <source>Rotate Clockwise</source>
        <translation>Im Uhrzeigersinn drehen</translation>
    </message>
    <message>
        <source>Rotate Counter-Clockwise</source>
        <translation>Gegen den Uhrzeigersinn drehen</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>In den Papierkorb verschieben</translation>
    </message>
    <message>
        <source>File actions</source>
        <translation>Dateiaktionen</translation>
    </message>
    <message>
        <source>Move &quot;%1&quot; to the Trash?</source>
        <translation>„%1“ in den Papierkorb verschieben?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Shift Dates…</source>
        <translation>Aufnahmezeit verschieben …</translation>
    </message>
    <message>
        <source>Rotate 180°</source>
        <translation>Um 180° drehen</translation>
    </message>
</context>
<context>
    <name>tarvik::FileTableView</name>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>No files</source>
        <translation>Keine Dateien</translation>
    </message>
</context>
<context>
    <name>tarvik::FolderBreadcrumb</name>
    <message>
        <source>Folder path</source>
        <translation>Ordnerpfad</translation>
    </message>
</context>
<context>
    <name>tarvik::FolderMapWindow</name>
    <message>
        <source>Folder Map</source>
        <translation>Ordnerkarte</translation>
    </message>
    <message>
        <source>Folder map</source>
        <translation>Ordnerkarte</translation>
    </message>
    <message>
        <source>Reading the photos&apos; positions…</source>
        <translation>Die Positionen der Fotos werden gelesen …</translation>
    </message>
    <message numerus="yes">
        <source>%n photo(s) with a position</source>
        <translation>
            <numerusform>%n Foto mit Position</numerusform>
            <numerusform>%n Fotos mit Position</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::GeotagDialog</name>
    <message>
        <source>Place from Track</source>
        <translation>Aus Track verorten</translation>
    </message>
    <message>
        <source>Time zone</source>
        <translation>Zeitzone</translation>
    </message>
    <message>
        <source>The zone of capture times that do not say their own</source>
        <translation>Die Zeitzone für Aufnahmezeiten, die keine eigene angeben</translation>
    </message>
    <message>
        <source>Camera offset</source>
        <translation>Kameraversatz</translation>
    </message>
    <message>
        <source>How far the camera&apos;s clock was behind the track&apos;s, as +H:MM:SS; or drag a photo&apos;s pin onto the track</source>
        <translation>Wie weit die Uhr der Kamera hinter der des Tracks lag, als +H:MM:SS; oder ziehen Sie die Nadel eines Fotos auf den Track</translation>
    </message>
    <message>
        <source> min</source>
        <translation> Min.</translation>
    </message>
    <message>
        <source>Max gap</source>
        <translation>Größte Lücke</translation>
    </message>
    <message>
        <source>Replace existing positions</source>
        <translation>Vorhandene Positionen ersetzen</translation>
    </message>
    <message>
        <source>Time zone:</source>
        <translation>Zeitzone:</translation>
    </message>
    <message>
        <source>Camera offset:</source>
        <translation>Kameraversatz:</translation>
    </message>
    <message>
        <source>Max gap:</source>
        <translation>Größte Lücke:</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Photo</source>
        <translation>Foto</translation>
    </message>
    <message>
        <source>Capture Time</source>
        <translation>Aufnahmezeit</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>To Nearest Fix</source>
        <translation>Zum nächsten Messpunkt</translation>
    </message>
    <message>
        <source>Track map</source>
        <translation>Track-Karte</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>tarvik::GeotagFlow</name>
    <message numerus="yes">
        <source>Placed %n photo(s) from the track</source>
        <translation>
            <numerusform>%n Foto anhand des Tracks verortet</numerusform>
            <numerusform>%n Fotos anhand des Tracks verortet</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n left alone</source>
        <translation>
            <numerusform>, %n ausgelassen</numerusform>
            <numerusform>, %n ausgelassen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n error(s): </source>
        <translation>
            <numerusform>, %n Fehler: </numerusform>
            <numerusform>, %n Fehler: </numerusform>
        </translation>
    </message>
    <message>
        <source>Place from Track</source>
        <translation>Aus Track verorten</translation>
    </message>
</context>
<context>
    <name>tarvik::GeotagState</name>
    <message>
        <source>No date</source>
        <translation>Kein Datum</translation>
    </message>
    <message>
        <source>Keeps %1</source>
        <translation>Behält %1</translation>
    </message>
    <message>
        <source>Left alone: %1</source>
        <translation>Ausgelassen: %1</translation>
    </message>
    <message numerus="yes">
        <source>Place %n photo(s)</source>
        <translation>
            <numerusform>%n Foto verorten</numerusform>
            <numerusform>%n Fotos verorten</numerusform>
        </translation>
    </message>
    <message>
        <source>Reading the track and the photos…</source>
        <translation>Der Track und die Fotos werden gelesen …</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n photo(s) will be placed</source>
        <translation>
            <numerusform>%1 von %n Foto wird verortet</numerusform>
            <numerusform>%1 von %n Fotos werden verortet</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n keep(s) its position</source>
        <translation>
            <numerusform>, %n behält seine Position</numerusform>
            <numerusform>, %n behalten ihre Position</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n left alone</source>
        <translation>
            <numerusform>, %n ausgelassen</numerusform>
            <numerusform>, %n ausgelassen</numerusform>
        </translation>
    </message>
    <message>
        <source>Track: %1</source>
        <translation>Track: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n fix(es)</source>
        <translation>
            <numerusform>%n Messpunkt</numerusform>
            <numerusform>%n Messpunkte</numerusform>
        </translation>
    </message>
    <message>
        <source> from %1 to %2 UTC</source>
        <translation> von %1 bis %2 UTC</translation>
    </message>
    <message numerus="yes">
        <source>%n without a time</source>
        <translation>
            <numerusform>%n ohne Zeitangabe</numerusform>
            <numerusform>%n ohne Zeitangabe</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n duplicate(s) dropped</source>
        <translation>
            <numerusform>%n doppelter verworfen</numerusform>
            <numerusform>%n doppelte verworfen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n off the globe dropped</source>
        <translation>
            <numerusform>%n außerhalb der Erdkugel verworfen</numerusform>
            <numerusform>%n außerhalb der Erdkugel verworfen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n unreadable skipped</source>
        <translation>
            <numerusform>%n unlesbarer übersprungen</numerusform>
            <numerusform>%n unlesbare übersprungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n dated outside 1900–2200 dropped</source>
        <translation>
            <numerusform>%n außerhalb 1900–2200 datierter verworfen</numerusform>
            <numerusform>%n außerhalb 1900–2200 datierte verworfen</numerusform>
        </translation>
    </message>
    <message>
        <source>cut short: %1, the fixes before kept</source>
        <translation>abgebrochen: %1, die Positionen davor behalten</translation>
    </message>
</context>
<context>
    <name>tarvik::HelpDialog</name>
    <message>
        <source>Tarvik Help</source>
        <translation>Tarvik-Hilfe</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Getting Started</source>
        <translation>Erste Schritte</translation>
    </message>
    <message>
        <source>Open a folder using the folder icon in the toolbar or by navigating into subfolders.</source>
        <translation>Öffnen Sie einen Ordner mit dem Ordnersymbol in der Werkzeugleiste oder indem Sie in Unterordner wechseln.</translation>
    </message>
    <message>
        <source>Select a file to see its details, preview, and available dates in the right panel.</source>
        <translation>Wählen Sie eine Datei, um im rechten Bereich ihre Details, die Vorschau und die verfügbaren Daten zu sehen.</translation>
    </message>
    <message>
        <source>Applying Dates</source>
        <translation>Daten anwenden</translation>
    </message>
    <message>
        <source>Use the &quot;Use EXIF&quot;, &quot;Use Created&quot;, &quot;Use Modified&quot;, or &quot;Use Filename&quot; buttons in the detail panel to apply a date from that source.</source>
        <translation>Mit den Knöpfen „EXIF verwenden“, „Erstellt verwenden“, „Geändert verwenden“ oder „Dateiname verwenden“ im Detailbereich wenden Sie ein Datum aus dieser Quelle an.</translation>
    </message>
    <message>
        <source>This sets the filename prefix, filesystem timestamps (created &amp; modified), and EXIF dates (for JPEGs) all in one operation.</source>
        <translation>Dabei werden das Datum vor dem Dateinamen, die Zeitstempel im Dateisystem (erstellt und geändert) und die EXIF-Daten (bei JPEGs) in einem Schritt gesetzt.</translation>
    </message>
    <message>
        <source>Date Buckets</source>
        <translation>Datumsfächer</translation>
    </message>
    <message>
        <source>Toggle the bucket panel with the calendar icon in the toolbar.</source>
        <translation>Das Kalendersymbol in der Werkzeugleiste blendet die Fächer ein und aus.</translation>
    </message>
    <message>
        <source>Add buckets by typing a date (YYYY, YYYY-MM, or YYYY-MM-DD) or use the + menu to add a full decade.</source>
        <translation>Fügen Sie Fächer hinzu, indem Sie ein Datum eingeben (JJJJ, JJJJ-MM oder JJJJ-MM-TT), oder fügen Sie über das Menü + ein ganzes Jahrzehnt hinzu.</translation>
    </message>
    <message>
        <source>Drag files onto a bucket to assign that date, or drag a bucket onto files.</source>
        <translation>Ziehen Sie Dateien auf ein Fach, um ihnen sein Datum zu geben, oder ziehen Sie ein Fach auf Dateien.</translation>
    </message>
    <message>
        <source>Sort buckets ascending/descending with the arrow button.</source>
        <translation>Mit dem Pfeilknopf sortieren Sie die Fächer auf- oder absteigend.</translation>
    </message>
    <message>
        <source>File-to-File Date Copy</source>
        <translation>Daten von Datei zu Datei kopieren</translation>
    </message>
    <message>
        <source>Drag one file onto another to copy the source file&apos;s dates to the target.</source>
        <translation>Ziehen Sie eine Datei auf eine andere, um die Daten der Quelldatei auf das Ziel zu kopieren.</translation>
    </message>
    <message>
        <source>An orange highlight shows valid drop targets.</source>
        <translation>Eine orange Markierung zeigt gültige Ziele.</translation>
    </message>
    <message>
        <source>Configure confirmation, enable/disable, and date offset in Settings.</source>
        <translation>Rückfrage, Ein/Aus und Datumsversatz stellen Sie in den Einstellungen ein.</translation>
    </message>
    <message>
        <source>Settings (%1+,)</source>
        <translation>Einstellungen (%1+,)</translation>
    </message>
    <message>
        <source>Prepend date to filename — toggle whether filenames get a date prefix.</source>
        <translation>Datum vor den Dateinamen setzen – legt fest, ob Dateinamen ein Datum vorangestellt bekommen.</translation>
    </message>
    <message>
        <source>File-to-file date drag — enable/disable and configure confirmation.</source>
        <translation>Datum von Datei zu Datei ziehen – ein- oder ausschalten und die Rückfrage einstellen.</translation>
    </message>
    <message>
        <source>Other Features</source>
        <translation>Weitere Funktionen</translation>
    </message>
    <message>
        <source>Multi-select with %1+click or Shift+click.</source>
        <translation>Mehrfachauswahl mit %1+Klick oder Umschalt+Klick.</translation>
    </message>
    <message>
        <source>Date discrepancy warnings appear when filename and created dates don&apos;t match.</source>
        <translation>Eine Warnung erscheint, wenn das Datum im Dateinamen nicht zum Erstellungsdatum passt.</translation>
    </message>
    <message>
        <source>%1 (%2+Shift+R) opens the current folder in %3.</source>
        <translation>%1 (%2+Umschalt+R) öffnet den aktuellen Ordner in %3.</translation>
    </message>
    <message>
        <source>Window size and position are remembered between launches.</source>
        <translation>Größe und Position des Fensters bleiben zwischen den Starts erhalten.</translation>
    </message>
    <message>
        <source>Places</source>
        <translation>Orte</translation>
    </message>
    <message>
        <source>Toggle the location panel with the pin icon in the toolbar.</source>
        <translation>Das Nadelsymbol in der Werkzeugleiste blendet die Ortsfächer ein und aus.</translation>
    </message>
    <message>
        <source>Add a place by searching for an address, typing coordinates (lat, lng), or taking the position of the selected photo.</source>
        <translation>Fügen Sie einen Ort hinzu, indem Sie nach einer Adresse suchen, Koordinaten eingeben (Breite, Länge) oder die Position des ausgewählten Fotos übernehmen.</translation>
    </message>
    <message>
        <source>Drag JPEG images onto a place, or a place onto images, to write its GPS position into them.</source>
        <translation>Ziehen Sie JPEG-Bilder auf einen Ort oder einen Ort auf Bilder, um seine GPS-Position in sie zu schreiben.</translation>
    </message>
    <message>
        <source>AI Naming</source>
        <translation>Benennen mit KI</translation>
    </message>
    <message>
        <source>Select images and press the sparkle button in the toolbar (%1+Shift+A) to have descriptive names suggested.</source>
        <translation>Wählen Sie Bilder aus und drücken Sie den Funkelknopf in der Werkzeugleiste (%1+Umschalt+A), um treffende Namen vorschlagen zu lassen.</translation>
    </message>
    <message>
        <source>You review and edit every suggestion before a file is renamed; a narrative of the set is saved in the folder.</source>
        <translation>Sie prüfen und bearbeiten jeden Vorschlag, bevor eine Datei umbenannt wird; eine Erzählung zu den Fotos wird im Ordner gespeichert.</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Edit &gt; Undo (%1+Z) takes back the last change made to your files; Edit &gt; Redo (%1+Shift+Z) makes it again.</source>
        <translation>Bearbeiten &gt; Rückgängig (%1+Z) nimmt die letzte Änderung an Ihren Dateien zurück; Bearbeiten &gt; Wiederholen (%1+Umschalt+Z) führt sie erneut aus.</translation>
    </message>
    <message>
        <source>The history is kept between launches and shared with tarvik-cli.</source>
        <translation>Der Verlauf bleibt zwischen den Starts erhalten und wird mit tarvik-cli geteilt.</translation>
    </message>
    <message>
        <source>Keyboard</source>
        <translation>Tastatur</translation>
    </message>
    <message>
        <source>Arrow keys, Home, End, Page Up and Page Down move through the list; with Shift they extend the selection, and %1+A selects everything.</source>
        <translation>Pfeiltasten, Pos1, Ende, Bild auf und Bild ab bewegen durch die Liste; mit Umschalt erweitern sie die Auswahl, und %1+A wählt alles aus.</translation>
    </message>
    <message>
        <source>Enter opens a file or folder; Backspace or Alt+Up goes to the parent folder.</source>
        <translation>Die Eingabetaste öffnet eine Datei oder einen Ordner; die Rücktaste oder Alt+Pfeil nach oben wechselt in den übergeordneten Ordner.</translation>
    </message>
    <message>
        <source>F2 renames, Delete moves to the Trash and %1+C copies the file; the Menu key or Shift+F10 opens its menu.</source>
        <translation>F2 benennt um, Entf verschiebt in den Papierkorb und %1+C kopiert die Datei; die Menütaste oder Umschalt+F10 öffnet ihr Menü.</translation>
    </message>
    <message>
        <source>Tab moves between the toolbar, the panels, the list and the detail panel; F10 opens the menus.</source>
        <translation>Tab wechselt zwischen Werkzeugleiste, Fächern, Liste und Detailbereich; F10 öffnet die Menüs.</translation>
    </message>
    <message>
        <source>Command Line</source>
        <translation>Befehlszeile</translation>
    </message>
    <message>
        <source>tarvik FOLDER opens that folder; tarvik FILE opens its folder with the file selected.</source>
        <translation>tarvik ORDNER öffnet diesen Ordner; tarvik DATEI öffnet ihren Ordner und wählt die Datei aus.</translation>
    </message>
    <message>
        <source>tarvik-cli does the same work in a terminal; tarvik-cli --help lists its commands.</source>
        <translation>tarvik-cli erledigt dieselbe Arbeit im Terminal; tarvik-cli --help listet seine Befehle auf.</translation>
    </message>
    <message>
        <source>Offset target date — shift the target&apos;s date relative to the source (useful for sequencing photos).</source>
        <translation>Zieldatum versetzen – verschiebt das Datum des Ziels gegenüber der Quelle (nützlich, um Fotos in eine Reihenfolge zu bringen).</translation>
    </message>
    <message>
        <source>Edit &gt; Shift Dates… moves the dates of the selected files by a fixed amount, for a camera whose clock was wrong.</source>
        <translation>Bearbeiten &gt; Aufnahmezeit verschieben … verschiebt die Aufnahme- und Dateizeiten der ausgewählten Dateien um eine feste Spanne – für eine Kamera, deren Uhr falsch ging.</translation>
    </message>
    <message>
        <source>Edit &gt; Place from Track… places photos from a GPX, KML, NMEA or location history file by the time each was taken; a preview shows where each photo goes before anything is written.</source>
        <translation>Bearbeiten &gt; Aus Track verorten … verortet Fotos anhand einer GPX-, KML-, NMEA- oder Standortverlaufsdatei nach ihrer Aufnahmezeit; eine Vorschau zeigt, wohin jedes Foto kommt, bevor etwas geschrieben wird.</translation>
    </message>
    <message>
        <source>Edit &gt; Folder Map (%1+Shift+M) shows the folder&apos;s placed photos on a map; click a pin to select its file.</source>
        <translation>Bearbeiten &gt; Ordnerkarte (%1+Umschalt+M) zeigt die verorteten Fotos des Ordners auf einer Karte; ein Klick auf eine Nadel wählt ihre Datei aus.</translation>
    </message>
    <message>
        <source>It uses your own Anthropic API key, or a local or compatible server, set up in Settings.</source>
        <translation>Dafür wird Ihr eigener API-Schlüssel von Anthropic oder ein lokaler oder kompatibler Server verwendet, den Sie in den Einstellungen einrichten.</translation>
    </message>
</context>
<context>
    <name>tarvik::HomeScreen</name>
    <message>
        <source>Home</source>
        <translation>Startseite</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Wird geladen</translation>
    </message>
</context>
<context>
    <name>tarvik::HomeState</name>
    <message>
        <source>This folder is on a read-only disk (locked, or mounted read-only): its files can be viewed but not changed</source>
        <translation>Dieser Ordner liegt auf einem schreibgeschützten Datenträger (gesperrt oder schreibgeschützt eingebunden): Seine Dateien lassen sich ansehen, aber nicht ändern</translation>
    </message>
</context>
<context>
    <name>tarvik::HomeToolbar</name>
    <message>
        <source>Toolbar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>Go to parent folder</source>
        <translation>Zum übergeordneten Ordner</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>AI Image Analysis</source>
        <translation>KI-Bildanalyse</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>%1  (%2 selected)</source>
        <translation>%1  (%2 ausgewählt)</translation>
    </message>
    <message>
        <source>Hide date buckets</source>
        <translation>Datumsfächer ausblenden</translation>
    </message>
    <message>
        <source>Show date buckets</source>
        <translation>Datumsfächer einblenden</translation>
    </message>
    <message>
        <source>Hide location buckets</source>
        <translation>Ortsfächer ausblenden</translation>
    </message>
    <message>
        <source>Show location buckets</source>
        <translation>Ortsfächer einblenden</translation>
    </message>
    <message numerus="yes">
        <source>%n items</source>
        <translation>
            <numerusform>%n Eintrag</numerusform>
            <numerusform>%n Einträge</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::LicencesDialog</name>
    <message>
        <source>Licences</source>
        <translation>Lizenzen</translation>
    </message>
    <message>
        <source>Tarvik and the libraries it is built on:</source>
        <translation>Tarvik und die Bibliotheken, auf denen es aufbaut:</translation>
    </message>
    <message>
        <source>Component</source>
        <translation>Bestandteil</translation>
    </message>
    <message>
        <source>Licence</source>
        <translation>Lizenz</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>tarvik::LocationAssignmentConfirmDialog</name>
    <message numerus="yes">
        <source>%n file(s) already have GPS data (will be overwritten)</source>
        <translation>
            <numerusform>%n Datei hat schon GPS-Daten (werden überschrieben)</numerusform>
            <numerusform>%n Dateien haben schon GPS-Daten (werden überschrieben)</numerusform>
        </translation>
    </message>
    <message>
        <source>Apply Location</source>
        <translation>Ort anwenden</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) will receive GPS coordinates:</source>
        <translation>
            <numerusform>%n Datei erhält GPS-Koordinaten:</numerusform>
            <numerusform>%n Dateien erhalten GPS-Koordinaten:</numerusform>
        </translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Apply (%1)</source>
        <translation>Anwenden (%1)</translation>
    </message>
</context>
<context>
    <name>tarvik::LocationAssignmentFlow</name>
    <message>
        <source>Apply Location</source>
        <translation>Ort anwenden</translation>
    </message>
</context>
<context>
    <name>tarvik::LocationBucketPanel</name>
    <message>
        <source>Latitude must be within ±90 and longitude within ±180</source>
        <translation>Die Breite muss zwischen ±90 und die Länge zwischen ±180 liegen</translation>
    </message>
    <message>
        <source>Location Buckets</source>
        <translation>Ortsfächer</translation>
    </message>
    <message>
        <source>No locations yet</source>
        <translation>Noch keine Orte</translation>
    </message>
    <message>
        <source>Search place or lat, lng</source>
        <translation>Ort suchen oder Breite, Länge</translation>
    </message>
    <message>
        <source>Bucket name</source>
        <translation>Name des Fachs</translation>
    </message>
    <message>
        <source>Add location bucket</source>
        <translation>Ortsfach hinzufügen</translation>
    </message>
    <message>
        <source>From selected file</source>
        <translation>Aus der ausgewählten Datei</translation>
    </message>
    <message>
        <source>No results found</source>
        <translation>Nichts gefunden</translation>
    </message>
    <message>
        <source>Enter a name</source>
        <translation>Geben Sie einen Namen ein</translation>
    </message>
    <message>
        <source>Search for a location first</source>
        <translation>Suchen Sie zuerst einen Ort</translation>
    </message>
    <message>
        <source>Bucket already exists</source>
        <translation>Dieses Fach gibt es schon</translation>
    </message>
    <message>
        <source>Searching</source>
        <translation>Suche läuft</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Location buckets</source>
        <translation>Ortsfächer</translation>
    </message>
    <message>
        <source>Place from Track…</source>
        <translation>Aus Track verorten …</translation>
    </message>
    <message>
        <source>Place from Track</source>
        <translation>Aus Track verorten</translation>
    </message>
    <message>
        <source>Place the selected photos where a GPS track log was when they were taken</source>
        <translation>Die ausgewählten Fotos dort verorten, wo ein GPS-Track zur Aufnahmezeit war</translation>
    </message>
</context>
<context>
    <name>tarvik::MapView</name>
    <message>
        <source>Map</source>
        <translation>Karte</translation>
    </message>
</context>
<context>
    <name>tarvik::NotificationBar</name>
    <message>
        <source>Notification</source>
        <translation>Benachrichtigung</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Notification action</source>
        <translation>Aktion der Benachrichtigung</translation>
    </message>
</context>
<context>
    <name>tarvik::PictureBox</name>
    <message>
        <source>No picture</source>
        <translation>Kein Bild</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
</context>
<context>
    <name>tarvik::RenameFileDialog</name>
    <message>
        <source>Rename File</source>
        <translation>Datei umbenennen</translation>
    </message>
    <message>
        <source>New name</source>
        <translation>Neuer Name</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Endung</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
</context>
<context>
    <name>tarvik::ReviewRow</name>
    <message>
        <source>Rename %1</source>
        <translation>%1 umbenennen</translation>
    </message>
    <message>
        <source>Suggested name for %1</source>
        <translation>Vorgeschlagener Name für %1</translation>
    </message>
</context>
<context>
    <name>tarvik::SettingsDialog</name>
    <message numerus="yes">
        <source>People memory: %n people</source>
        <translation>
            <numerusform>Personengedächtnis: %n Person</numerusform>
            <numerusform>Personengedächtnis: %n Personen</numerusform>
        </translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Farbschema</translation>
    </message>
    <message>
        <source>Thumbnail size</source>
        <translation>Größe der Vorschaubilder</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>Klein</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>Groß</translation>
    </message>
    <message>
        <source>Extra Large</source>
        <translation>Sehr groß</translation>
    </message>
    <message>
        <source>Prepend date to filename</source>
        <translation>Datum vor den Dateinamen setzen</translation>
    </message>
    <message>
        <source>When applying a date, add the date prefix to the beginning of the filename (e.g. &quot;2011-03-13 - Photo.jpg&quot;)</source>
        <translation>Beim Anwenden eines Datums wird es dem Dateinamen vorangestellt (z. B. „2011-03-13 - Photo.jpg“)</translation>
    </message>
    <message>
        <source>File-to-file date drag</source>
        <translation>Datum von Datei zu Datei ziehen</translation>
    </message>
    <message>
        <source>Drag one file onto another to give the target file the source file&apos;s created and modified dates; a JPEG target&apos;s EXIF dates get the source&apos;s created date.</source>
        <translation>Ziehen Sie eine Datei auf eine andere, um der Zieldatei das Erstellungs- und Änderungsdatum der Quelldatei zu geben; die EXIF-Daten eines JPEG-Ziels erhalten das Erstellungsdatum der Quelle.</translation>
    </message>
    <message>
        <source>Confirm before applying</source>
        <translation>Vor dem Anwenden nachfragen</translation>
    </message>
    <message>
        <source>Show a confirmation dialog before copying dates from one file to another.</source>
        <translation>Vor dem Kopieren von Daten von einer Datei auf eine andere eine Rückfrage zeigen.</translation>
    </message>
    <message>
        <source>Offset target date</source>
        <translation>Zieldatum versetzen</translation>
    </message>
    <message>
        <source>Shift the target file&apos;s date relative to the source.</source>
        <translation>Das Datum der Zieldatei gegenüber der Quelle verschieben.</translation>
    </message>
    <message>
        <source>Preserve modified date on location changes</source>
        <translation>Änderungsdatum bei Ortsänderungen beibehalten</translation>
    </message>
    <message>
        <source>When writing GPS data, restore the file&apos;s original modified date so it reflects when the photo was taken, not when it was geo-tagged.</source>
        <translation>Beim Schreiben von GPS-Daten das ursprüngliche Änderungsdatum wiederherstellen, damit es zeigt, wann das Foto aufgenommen und nicht wann es verortet wurde.</translation>
    </message>
    <message>
        <source>Write title &amp; caption to image metadata</source>
        <translation>Titel und Bildunterschrift in die Bild-Metadaten schreiben</translation>
    </message>
    <message>
        <source>When renaming (manually or via AI), write the name into IPTC/XMP title and description fields so the context travels with the file.</source>
        <translation>Beim Umbenennen (von Hand oder per KI) den Namen in die IPTC/XMP-Felder für Titel und Beschreibung schreiben, damit der Kontext mit der Datei reist.</translation>
    </message>
    <message>
        <source>AI Image Analysis</source>
        <translation>KI-Bildanalyse</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modell</translation>
    </message>
    <message>
        <source>Ask me to identify people</source>
        <translation>Mich nach Personen fragen</translation>
    </message>
    <message>
        <source>During AI analysis, pause to ask who&apos;s in the photo when the AI isn&apos;t sure.</source>
        <translation>Während der KI-Analyse anhalten und fragen, wer auf dem Foto ist, wenn die KI unsicher ist.</translation>
    </message>
    <message>
        <source>Names and descriptions remembered across AI analysis runs.</source>
        <translation>Namen und Beschreibungen, die über KI-Analysen hinweg gemerkt werden.</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Clear people memory</source>
        <translation>Personengedächtnis leeren</translation>
    </message>
    <message>
        <source>Model: </source>
        <translation>Modell: </translation>
    </message>
</context>
<context>
    <name>tarvik::SettingsState</name>
    <message>
        <source>-1 day</source>
        <translation>−1 Tag</translation>
    </message>
    <message>
        <source>-1 hour</source>
        <translation>−1 Stunde</translation>
    </message>
    <message>
        <source>-1 minute</source>
        <translation>−1 Minute</translation>
    </message>
    <message>
        <source>-1 second</source>
        <translation>−1 Sekunde</translation>
    </message>
    <message>
        <source>No offset</source>
        <translation>Kein Versatz</translation>
    </message>
    <message>
        <source>+1 second</source>
        <translation>+1 Sekunde</translation>
    </message>
    <message>
        <source>+1 minute</source>
        <translation>+1 Minute</translation>
    </message>
    <message>
        <source>+1 hour</source>
        <translation>+1 Stunde</translation>
    </message>
    <message>
        <source>+1 day</source>
        <translation>+1 Tag</translation>
    </message>
    <message>
        <source>Sonnet</source>
        <translation>Sonnet</translation>
    </message>
    <message>
        <source>Opus</source>
        <translation>Opus</translation>
    </message>
    <message>
        <source>Haiku</source>
        <translation>Haiku</translation>
    </message>
</context>
<context>
    <name>tarvik::SplitDivider</name>
    <message>
        <source>Divider</source>
        <translation>Trenner</translation>
    </message>
</context>
<context>
    <name>tarvik::TrackMapView</name>
    <message>
        <source>Map</source>
        <translation>Karte</translation>
    </message>
    <message numerus="yes">
        <source>%n pin(s)</source>
        <translation>
            <numerusform>%n Nadel</numerusform>
            <numerusform>%n Nadeln</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::UndoFlow</name>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Rückgängig: %1</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Wiederholen: %1</translation>
    </message>
    <message>
        <source>Nothing to redo</source>
        <translation>Nichts zu wiederholen</translation>
    </message>
    <message>
        <source>Nothing to undo</source>
        <translation>Nichts rückgängig zu machen</translation>
    </message>
    <message>
        <source>Redone: %1</source>
        <translation>Wiederholt: %1</translation>
    </message>
    <message>
        <source>Undone: %1</source>
        <translation>Rückgängig gemacht: %1</translation>
    </message>
    <message>
        <source>%1 (not while “%2” runs)</source>
        <translation>%1 (nicht während „%2“ läuft)</translation>
    </message>
    <message>
        <source>Not redone: %1</source>
        <translation>Nicht wiederholt: %1</translation>
    </message>
    <message>
        <source>Not undone: %1</source>
        <translation>Nicht rückgängig gemacht: %1</translation>
    </message>
    <message>
        <source>1 file</source>
        <translation>1 Datei</translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation>%1 Dateien</translation>
    </message>
    <message>
        <source>. %1 could not be restored: %2: %3</source>
        <translation>. %1 konnte nicht wiederhergestellt werden: %2: %3</translation>
    </message>
    <message>
        <source>; also %1</source>
        <translation>; ebenso %1</translation>
    </message>
    <message>
        <source> and %1 more</source>
        <translation> und %1 weitere</translation>
    </message>
    <message>
        <source>. Redo tries them again.</source>
        <translation>. „Wiederholen“ versucht es erneut.</translation>
    </message>
    <message>
        <source>. Undo tries them again.</source>
        <translation>. „Rückgängig“ versucht es erneut.</translation>
    </message>
    <message>
        <source>content</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>dates</source>
        <translation>Daten</translation>
    </message>
    <message>
        <source>name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>place</source>
        <translation>Ort</translation>
    </message>
    <message>
        <source>. %1 could not be fully restored: %2: its %3 put back, not its %4: %5</source>
        <translation>. %1 konnte nicht ganz wiederhergestellt werden: %2: %3 zurückgesetzt, %4 nicht: %5</translation>
    </message>
    <message>
        <source> and </source>
        <translation> und </translation>
    </message>
</context>
<context>
    <name>tarvik::ZoneComboBox</name>
    <message>
        <source>Time zone</source>
        <translation>Zeitzone</translation>
    </message>
    <message>
        <source>System (UTC%1 today)</source>
        <translation>System (UTC%1 heute)</translation>
    </message>
    <message>
        <source>System (%1 on that date)</source>
        <translation>System (%1 an jenem Datum)</translation>
    </message>
    <message>
        <source>System (%1 on those dates)</source>
        <translation>System (%1 an jenen Daten)</translation>
    </message>
    <message>
        <source> or </source>
        <translation> oder </translation>
    </message>
</context>
</TS>
