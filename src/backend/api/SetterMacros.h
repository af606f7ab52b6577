// The setter kinds of the request family, one macro per kind; included (and undone by
// SetterMacrosEnd.h) around the expansion of the request table. A setter stores its
// converted argument under its key and returns the request, so that calls chain.
#define S_TEXT(key, Name) \
    SelfType& set##Name(const std::string& value) { return put(#key, value); }
#define S_NUMBER(key, Name) \
    SelfType& set##Name(double value) { return put(#key, value); }
#define S_FLAG(key, Name) \
    SelfType& set##Name(bool value) { return put(#key, value); }
#define S_JSON(key, Name) \
    SelfType& set##Name(Json value) { return put(#key, std::move(value)); }
#define S_LIST(key, Name)                                                                        \
    SelfType& set##Name(const std::vector<std::string>& value) { return putList(#key, &value); } \
    SelfType& set##Name(std::nullptr_t) { return putList(#key, nullptr); }
#define S_DATE(key, Name) \
    SelfType& set##Name(double msSinceEpoch) { return putDate(#key, msSinceEpoch); }
// Attributes of a logged event, stored at the top level of the wire object.
#define S_EVENT_ATTRIBUTES()                                                                                      \
    SelfType& setNumberEventAttribute(const std::string& name, double value) { return put(name.c_str(), value); } \
    SelfType& setStringEventAttribute(const std::string& name, const std::string& value) {                        \
        return put(name.c_str(), value);                                                                          \
    }                                                                                                             \
    SelfType& setJSONEventAttribute(const std::string& name, Json value) { return put(name.c_str(), std::move(value)); }
