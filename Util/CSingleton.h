#pragma once

// A plain singleton made on first use and kept for the whole run.
template <class T>
class CSingleton {
  public:
    static T& Instance() {
        static T* _instance = new T();
        return *_instance;
    }
};
