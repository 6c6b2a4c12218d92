<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
    <name>tarvik::UndoFlow</name>
    <message numerus="yes">
        <source>. %n file(s) could not be restored: %1: %2</source>
        <translation>
            <numerusform>. %n file could not be restored: %1: %2</numerusform>
            <numerusform>. %n files could not be restored: %1: %2</numerusform>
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
</TS>
