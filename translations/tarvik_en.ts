<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tarvik::FileActions</name>
    <message numerus="yes">
        <source>%n of %1 pictures not turned; the last: %2</source>
        <translation>
            <numerusform>%n of %1 pictures not turned; the last: %2</numerusform>
            <numerusform>%n of %1 pictures not turned; the last: %2</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DialogPrompts</name>
    <message numerus="yes">
        <source>Placing %n file(s) from the track…</source>
        <translation>
            <numerusform>Placing %n file from the track…</numerusform>
            <numerusform>Placing %n files from the track…</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>and %n more</numerusform>
            <numerusform>and %n more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s) cannot be turned without encoding them again, which loses a little of their quality:</source>
        <translation>
            <numerusform>%n picture cannot be turned without encoding it again, which loses a little of its quality:</numerusform>
            <numerusform>%n pictures cannot be turned without encoding them again, which loses a little of their quality:</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FileDragFeedback</name>
    <message numerus="yes">
        <source>%n file(s)</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>StepNameText</name>
    <message numerus="yes">
        <source>Apply Date to %n file(s)</source>
        <translation>
            <numerusform>Apply Date to %n file</numerusform>
            <numerusform>Apply Date to %n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Apply EXIF Dates to %n file(s)</source>
        <translation>
            <numerusform>Apply EXIF Dates to %n file</numerusform>
            <numerusform>Apply EXIF Dates to %n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Apply Location to %n file(s)</source>
        <translation>
            <numerusform>Apply Location to %n file</numerusform>
            <numerusform>Apply Location to %n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Apply AI Names to %n file(s)</source>
        <translation>
            <numerusform>Apply AI Names to %n file</numerusform>
            <numerusform>Apply AI Names to %n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Shift Dates of %n file(s)</source>
        <translation>
            <numerusform>Shift Dates of %n file</numerusform>
            <numerusform>Shift Dates of %n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Place from Track %n file(s)</source>
        <translation>
            <numerusform>Place from Track %n file</numerusform>
            <numerusform>Place from Track %n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Change %n file(s)</source>
        <translation>
            <numerusform>Change %n file</numerusform>
            <numerusform>Change %n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Change dates of %n file(s)</source>
        <translation>
            <numerusform>Change dates of %n file</numerusform>
            <numerusform>Change dates of %n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Rename %n file(s)</source>
        <translation>
            <numerusform>Rename %n file</numerusform>
            <numerusform>Rename %n files</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::AiRenameProgressState</name>
    <message numerus="yes">
        <source>Review %n Suggestion(s)</source>
        <translation>
            <numerusform>Review %n Suggestion</numerusform>
            <numerusform>Review %n Suggestions</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::AiRenameReviewState</name>
    <message numerus="yes">
        <source>%n people identified: </source>
        <translation>
            <numerusform>%n person identified: </numerusform>
            <numerusform>%n people identified: </numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n selected for rename</source>
        <translation>
            <numerusform>%1 of %n selected for rename</numerusform>
            <numerusform>%1 of %n selected for rename</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Apply %n Rename(s)</source>
        <translation>
            <numerusform>Apply %n Rename</numerusform>
            <numerusform>Apply %n Renames</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n suggestions  |  Cost: $%1</source>
        <translation>
            <numerusform>%n suggestions  |  Cost: $%1</numerusform>
            <numerusform>%n suggestions  |  Cost: $%1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::AiRenameSetupState</name>
    <message numerus="yes">
        <source>%n people remembered from previous runs</source>
        <translation>
            <numerusform>%n person remembered from previous runs</numerusform>
            <numerusform>%n people remembered from previous runs</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n image(s)</source>
        <translation>
            <numerusform>%n image</numerusform>
            <numerusform>%n images</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n image(s) selected</source>
        <translation>
            <numerusform>%n image selected</numerusform>
            <numerusform>%n images selected</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::DateAssignmentConfirmDialog</name>
    <message numerus="yes">
        <source>%n file(s)</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) skipped due to naming conflicts</source>
        <translation>
            <numerusform>%n file skipped due to naming conflicts</numerusform>
            <numerusform>%n files skipped due to naming conflicts</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) will be renamed:</source>
        <translation>
            <numerusform>%n file will be renamed:</numerusform>
            <numerusform>%n files will be renamed:</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::DateAssignmentFlow</name>
    <message numerus="yes">
        <source>%n error(s): %1</source>
        <translation>
            <numerusform>%n error: %1</numerusform>
            <numerusform>%n errors: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::DateShiftFlow</name>
    <message numerus="yes">
        <source>Shifted %n file(s) by %1</source>
        <translation>
            <numerusform>Shifted %n file by %1</numerusform>
            <numerusform>Shifted %n files by %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n left alone</source>
        <translation>
            <numerusform>, %n left alone</numerusform>
            <numerusform>, %n left alone</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n error(s): </source>
        <translation>
            <numerusform>, %n error: </numerusform>
            <numerusform>, %n errors: </numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::DateShiftState</name>
    <message numerus="yes">
        <source>%n file(s) will be shifted by %1</source>
        <translation>
            <numerusform>%n file will be shifted by %1</numerusform>
            <numerusform>%n files will be shifted by %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n left alone</source>
        <translation>
            <numerusform>, %n left alone</numerusform>
            <numerusform>, %n left alone</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n skipped due to naming conflicts</source>
        <translation>
            <numerusform>, %n skipped due to naming conflicts</numerusform>
            <numerusform>, %n skipped due to naming conflicts</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::FileDetailPanel</name>
    <message numerus="yes">
        <source>Use EXIF (%n file(s))</source>
        <translation>
            <numerusform>Use EXIF (%n file)</numerusform>
            <numerusform>Use EXIF (%n files)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::FolderMapWindow</name>
    <message numerus="yes">
        <source>%n photo(s) with a position</source>
        <translation>
            <numerusform>%n photo with a position</numerusform>
            <numerusform>%n photos with a position</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::GeotagFlow</name>
    <message numerus="yes">
        <source>Placed %n photo(s) from the track</source>
        <translation>
            <numerusform>Placed %n photo from the track</numerusform>
            <numerusform>Placed %n photos from the track</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n left alone</source>
        <translation>
            <numerusform>, %n left alone</numerusform>
            <numerusform>, %n left alone</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n error(s): </source>
        <translation>
            <numerusform>, %n error: </numerusform>
            <numerusform>, %n errors: </numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::GeotagState</name>
    <message numerus="yes">
        <source>Place %n photo(s)</source>
        <translation>
            <numerusform>Place %n photo</numerusform>
            <numerusform>Place %n photos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n photo(s) will be placed</source>
        <translation>
            <numerusform>%1 of %n photo will be placed</numerusform>
            <numerusform>%1 of %n photos will be placed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n keep(s) its position</source>
        <translation>
            <numerusform>, %n keeps its position</numerusform>
            <numerusform>, %n keep their positions</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n left alone</source>
        <translation>
            <numerusform>, %n left alone</numerusform>
            <numerusform>, %n left alone</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fix(es)</source>
        <translation>
            <numerusform>%n fix</numerusform>
            <numerusform>%n fixes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n without a time</source>
        <translation>
            <numerusform>%n without a time</numerusform>
            <numerusform>%n without a time</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n duplicate(s) dropped</source>
        <translation>
            <numerusform>%n duplicate dropped</numerusform>
            <numerusform>%n duplicates dropped</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n off the globe dropped</source>
        <translation>
            <numerusform>%n off the globe dropped</numerusform>
            <numerusform>%n off the globe dropped</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n unreadable skipped</source>
        <translation>
            <numerusform>%n unreadable skipped</numerusform>
            <numerusform>%n unreadable skipped</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n dated outside 1900–2200 dropped</source>
        <translation>
            <numerusform>%n dated outside 1900–2200 dropped</numerusform>
            <numerusform>%n dated outside 1900–2200 dropped</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::HomeToolbar</name>
    <message numerus="yes">
        <source>%n items</source>
        <translation>
            <numerusform>%n items</numerusform>
            <numerusform>%n items</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::LocationAssignmentConfirmDialog</name>
    <message numerus="yes">
        <source>%n file(s) already have GPS data (will be overwritten)</source>
        <translation>
            <numerusform>%n file already has GPS data (will be overwritten)</numerusform>
            <numerusform>%n files already have GPS data (will be overwritten)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) will receive GPS coordinates:</source>
        <translation>
            <numerusform>%n file will receive GPS coordinates:</numerusform>
            <numerusform>%n files will receive GPS coordinates:</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::SettingsDialog</name>
    <message numerus="yes">
        <source>People memory: %n people</source>
        <translation>
            <numerusform>People memory: %n person</numerusform>
            <numerusform>People memory: %n people</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tarvik::TrackMapView</name>
    <message numerus="yes">
        <source>%n pin(s)</source>
        <translation>
            <numerusform>%n pin</numerusform>
            <numerusform>%n pins</numerusform>
        </translation>
    </message>
</context>
</TS>
