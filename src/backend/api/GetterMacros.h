// The getter kinds of the generated families, one macro per kind; included (and undone by
// GetterMacrosEnd.h) around the expansion of a member table. A getter is named after its
// key and reads that key at every call.
#define G_TEXT(key, Name) \
    std::optional<std::string> get##Name() const { return readText(#key); }
#define G_NUMBER(key, Name) \
    double get##Name() const { return readNumber(#key); }
#define G_FLAG(key, Name) \
    bool get##Name() const { return readFlag(#key); }
#define G_RAW(key, Name) \
    JsonPtr get##Name() const { return readRaw(#key); }
#define G_DATE(key, Name) \
    std::optional<double> get##Name() const { return readDate(#key); }
#define G_OBJECT(Type, key, Name) \
    std::optional<Type> get##Name() const { return readObject<Type>(#key); }
#define G_LIST(Type, key, Name) \
    std::vector<Type> get##Name() const { return readList<Type>(#key); }
#define G_TEXT_LIST(key, Name) \
    std::vector<std::optional<std::string>> get##Name() const { return readTextList(#key); }
#define G_RAW_LIST(key, Name) \
    std::vector<JsonPtr> get##Name() const { return readRawList(#key); }
// The five members that every pushed message but the session's end carries.
#define G_COMMON()                     \
    G_TEXT(messageId, MessageId)       \
    G_FLAG(notification, Notification) \
    G_TEXT(subTitle, SubTitle)         \
    G_TEXT(summary, Summary)           \
    G_TEXT(title, Title)
