#undef S_TEXT
#undef S_NUMBER
#undef S_FLAG
#undef S_JSON
#undef S_LIST
#undef S_DATE
#undef S_EVENT_ATTRIBUTES
