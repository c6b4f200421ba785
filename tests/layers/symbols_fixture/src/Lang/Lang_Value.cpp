int Base_Length(const char* text);

int Lang_Size(const char* text) { return Base_Length(text) + 1; }
