/*
 * Builds the texts sent to the model during a naming run: the system prompt and request for each
 * photo, the note that passes on the user's answer, and the requests for a batch summary, a
 * narrative and a list of people. The functions keep no state and only join fixed text with their
 * arguments. Summaries obtained with one request are meant to come back as input, either as
 * context for a later batch or as the list behind the narrative and people requests.
 */
#include "services/ai/ai_rename_prompts.h"

namespace tarvik {

namespace {

// The JSON keys and confidence values named here shape the model's answer, so the code that reads
// it must change along with them. Extension and date prefix are kept out of the filename because
// AiRenameApplier adds them itself; a model that supplied them would cause doubled ones. The text
// ends inside the filename rules, so that one of the two rule sets below can continue the list.
const char *const baseInstructions =
        "You are analyzing a series of photographs to generate descriptive filenames. For each image I show you:\n"
        "\n"
        "1. Describe what you see concisely, focusing on: people (appearance, estimated age, distinguishing features), location/setting, activity/event, estimated time period from visual cues (clothing, technology, photo quality).\n"
        "\n"
        "2. Track recurring people across images. When you recognize someone you've seen before, use consistent identifiers. If the user has told you names, use those names.\n"
        "\n"
        "3. IMPORTANT: For the \"people\" field and \"confidence\" field:\n"
        "   - If you do NOT know someone's name (the user hasn't told you), describe them physically: \"man in green shirt\", \"woman with glasses\", \"young boy\". Do NOT invent or guess names.\n"
        "   - Only use actual names when the user has explicitly told you who someone is, or when a name is visible in the image (e.g., on a name tag).\n"
        "   - Set confidence to \"low\" if you are describing people you haven't been introduced to yet.\n"
        "   - Set confidence to \"medium\" if you recognize someone from earlier images but aren't certain.\n"
        "   - Set confidence to \"high\" only if the user has confirmed the person's identity.\n"
        "\n"
        "4. Output ONLY valid JSON in this format:\n"
        "{\n"
        "  \"filename\": \"descriptive-name-here\",\n"
        "  \"date_estimate\": \"1985\" or \"late 1990s\" or null,\n"
        "  \"people\": [\"person descriptions or names\"],\n"
        "  \"location\": \"description or null\",\n"
        "  \"activity\": \"description or null\",\n"
        "  \"confidence\": \"high\" | \"medium\" | \"low\"\n"
        "}\n"
        "\n"
        "Filename rules:\n"
        "- Keep it under 60 characters\n"
        "- Be specific but concise\n"
        "- Include people's names if known\n"
        "- Do NOT include file extension\n"
        "- Do NOT include date prefix (that will be added separately)\n";
// Both rule sets are bullet lines that carry on the list above, so they start with a hyphen and
// need no heading. Exactly one is used; together they would contradict each other.
const char *const humanReadableRules =
        "- Use mixed case with spaces between words: \"Jorvi Graduation Ceremony\" not \"jorvi-graduation-ceremony\"\n"
        "- Capitalize proper nouns and the first word\n"
        "- Use natural, human-readable phrasing\n";
const char *const hyphenatedRules =
        "- Use lowercase with hyphens between words: \"jorvi-graduation-ceremony\" not \"Jorvi Graduation Ceremony\"\n"
        "- No spaces in filenames\n";

} // namespace

QString AiRenamePrompts::batchSystemPrompt(bool humanReadableNames, const QString &contextSummary,
                                           const QString &userContext, const QString &knownPeople)
{
    // The order matters: the style rules must directly follow the base text to stay in its list,
    // and the optional sections come after.
    QString prompt = QString::fromUtf8(baseInstructions);
    prompt += QString::fromUtf8(humanReadableNames ? humanReadableRules : hyphenatedRules);
    // An empty section is left out with its heading, so a first batch without a summary does not
    // show the model a bare "Context from previous images".
    if (!contextSummary.isEmpty())
        prompt += QStringLiteral("\n\n## Context from previous images:\n") + contextSummary;
    if (!userContext.isEmpty())
        prompt += QStringLiteral("\n\n## User-provided context:\n") + userContext;
    // Added as it stands, without heading or separator: the caller must supply both in
    // knownPeople, or pass an empty string to add nothing.
    return prompt + knownPeople;
}

QString AiRenamePrompts::imageRequest(int index, int count, const QString &fileName)
{
    // The index counts from zero but the model sees it from one: index 0 of 12 gives "Image 1 of
    // 12". Joining the pieces instead of using arg() keeps a file name that contains "%1"
    // unchanged.
    return QStringLiteral("Image ") + QString::number(index + 1) + QStringLiteral(" of ")
           + QString::number(count) + QStringLiteral(". Original filename: \"") + fileName
           + QStringLiteral("\". Analyze this image and respond with JSON only.");
}

QString AiRenamePrompts::identification(const QString &answer)
{
    // Meant to follow the photo in the same conversation, since "this image" has no other
    // reference.
    return QStringLiteral("The user has identified the people in this image: ") + answer
           + QStringLiteral(". Use these names going forward when you see these people.");
}

QString AiRenamePrompts::summaryRequest()
{
    // Carries no data of its own and relies on the photos and answers already in the conversation.
    // The identifying features are asked for because a later batch may know these people only
    // through this text.
    return QString::fromUtf8(
        "Summarize what you've learned so far about the people, places, events, and timeline in these photos. Be specific about:\n"
        "- Identifying features of recurring people (so you can recognize them in future images)\n"
        "- Names mentioned by the user\n"
        "- Locations you've identified\n"
        "- The approximate time period and any chronological progression\n"
        "- Key events or milestones visible\n"
        "\n"
        "Keep this summary concise but detailed enough to recognize these elements in new images.\n");
}

QString AiRenamePrompts::narrativeRequest(const QStringList &batchSummaries)
{
    // Unlike the summary request, this one brings its material along. Summaries "A" and "B" end up
    // as A, a line with "---", then B; a single one gets no divider, and an empty list leaves
    // nothing after the heading.
    return QString::fromUtf8(
               "Based on all the batch summaries below, write a cohesive narrative summary describing the story told across these photographs. Include:\n"
        "\n"
        "## People\n"
        "Describe each person identified, their relationship to each other if apparent, and how they change over time.\n"
        "\n"
        "## Timeline\n"
        "Describe the chronological progression from earliest to latest photos.\n"
        "\n"
        "## Places\n"
        "Notable locations that appear across the photos.\n"
        "\n"
        "## Story\n"
        "A brief narrative connecting the images into a coherent life story or event sequence.\n"
        "\n"
        "Write in a warm, observational tone. This will be saved as a markdown document alongside the photos.\n"
        "\n"
        "Batch summaries:\n")
           + QStringLiteral("\n") + batchSummaries.join(QStringLiteral("\n\n---\n\n"));
}

QString AiRenamePrompts::narrativeSystemPrompt()
{
    // Replaces the photo instructions for this request, which would demand JSON where flowing text
    // is wanted.
    return QStringLiteral("You are a thoughtful writer creating a photo narrative summary.");
}

QString AiRenamePrompts::peopleRequest(const QStringList &batchSummaries)
{
    // The text holds a dash outside ASCII, so it must be decoded as UTF-8. Generic descriptions
    // are excluded because a profile's name later counts as a known name in AiRenameNames, and
    // "man" stored there would match a great many entries.
    return QString::fromUtf8(
               "Based on everything you've seen and learned in this session, output a JSON\n"
        "array of people profiles. For each person whose name you know (from user\n"
        "input or visible in images), include:\n"
        "{\n"
        "  \"name\": \"Jorvi\",\n"
        "  \"description\": \"Physical description, identifying features, approximate age range across photos, how they change over time\",\n"
        "  \"aliases\": [\"Jorvald\"],\n"
        "  \"relationship\": \"brief relationship context, e.g. brother, mother, friend\"\n"
        "}\n"
        "Include ONLY people whose names you know. Do NOT include generic descriptions\n"
        "like \"man in blue shirt\" — only named individuals. Output ONLY valid JSON.\n")
           + QStringLiteral("\n\nBatch summaries:\n")
           + batchSummaries.join(QStringLiteral("\n\n---\n\n"));
}

QString AiRenamePrompts::peopleSystemPrompt()
{
    // Repeats the JSON-only demand of the request itself, so that both messages ask for the same
    // form of answer.
    return QStringLiteral("You are extracting structured people data from photo analysis summaries. "
                          "Output ONLY valid JSON.");
}

} // namespace tarvik
